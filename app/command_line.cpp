/*
 * Turns the argument list into one Options value, or into nothing plus an error sentence, and
 * holds the help text. When the first argument is "prefs", the rest become the words of a
 * preference command. Otherwise one pass from left to right matches arguments to options, takes
 * the value that follows where one is needed and checks its range. An argument that matches no
 * option is not an error here: it is kept in order in Options::extra, for parsePlayMode to read or
 * refuse. The first bad value ends the pass with nullopt, so the caller does not get a half-filled
 * Options.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace app {
namespace {

// Reads the whole of s as one number. from_chars skips no blanks and takes no leading plus, and
// for an unsigned T it refuses a minus, so "-5" fails for --frames and --seed. out may be written
// even when the result is false ("12x" stores 12), so callers must drop it on failure.
template <typename T>
bool parseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Range checks such as dt <= 0 || dt > 1 are both false for a NaN, so it has to be stopped
    // here. Integer types skip the test.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(out)) return false;  // "nan" and "inf" parse, but no option means them
    // Both halves are needed: ec catches text that is no number or does not fit T, and p == end
    // catches leftovers, as in "60fps", where p stops at the f.
    return ec == std::errc() && p == end;
}

}  // namespace

// The text is a string literal, so the pointer stays valid for the whole run and must not be
// freed. In a VELMORA_ADMIN build the preprocessor puts a second literal next to the first, and
// the two are joined into one.
const char* usage() {
    return R"(velmora: drag the hole, swallow every white object, never a pink one.

usage:
  velmora [options]                 open the game window
  velmora --headless [options]      run the same scenes without a window, on a virtual clock
  velmora prefs list|keys|get KEY|set KEY VALUE [--string]|delete KEY|reset [--prefs PATH]
                                    read and edit the preference store (progress, coins, ...);
                                    exits 1 when nothing could be read or written, and set
                                    refuses a value that does not fit the key's type
  velmora --autopilot [options]     the normal game from its stored progress, played by the
                                    autoplayer, popups and all (with --headless: stops after --frames)
  velmora --autoplay NAME... [--watch] [--seed K] [--dt S]
                                    plays each named level alone (headless, a scratch store) and
                                    prints "NAME won|lost SECONDS SWALLOWED" per level, then a
                                    summary; a level is lost to a Save object or after 90 s of game
                                    time; exit status 0 only when every level was won. --watch
                                    plays them in the window instead
  velmora --preview NAME... --screenshot FILE [--width W --height H] [--theme THEME...]
                                    draws each level's platform as the game camera first shows it
                                    (offscreen, 540 x 1170 unless told); several levels make a
                                    contact sheet, four to a row. --theme draws each level in each
                                    named scenery theme (Default, Space, Candy, Ancient, City),
                                    the themes of a level side by side

options:
  --frames N         run N frames, then exit (headless default: 600)
  --dt S             headless frame time in seconds (default 1/60)
  --seed K           seed of the random numbers (default 1)
  --prefs PATH       preference store file (default: $XDG_DATA_HOME/velmora/prefs.sqlite)
  --input FILE       scripted pointer and key events by frame (headless), one a line
                     (FRAME a whole number from 0):
                       FRAME down X Y | FRAME move X Y | FRAME up [X Y]
                       FRAME drag X1 Y1 X2 Y2 FRAMES | FRAME key NAME | FRAME keydown NAME
                       FRAME keyup NAME | FRAME text STRING      (pixels, origin bottom-left)
  --trace FILE       JSON lines {frame,time,kind,name,data}: game events, log lines, scene loads
  --log FILE         also append log lines to FILE
  --sound-capture FILE   headless: the game's sound, as it would have played, to a WAV file
                     (48 kHz mono)
  --scene NAME       start in this scene instead of build index 0
  --width W --height H   window or virtual screen size in pixels (default: phone portrait)
  --safe-area X,Y,W,H    virtual safe area in pixels (headless)
  --screenshot FILE  open the window, run --frames frames (default 120), save the last as PNG
                     (with --preview: the picture of the levels)
  --overdraw FILE    as --screenshot, but the last frame is a heat map of the fragments drawn
                     per pixel (black none, blue 1, green 2, yellow 3, red 4, white 6+), and
                     the fragments per pixel of each pass are printed
  --render-scale S   resolution of the 3D scene as a share of the screen's, 0.5 to 1 (1: full
                     sharpness), or auto (chosen from the frame time); the interface is always
                     sharp. Without it, the setting "render_scale" (percent, 0 auto) decides
  --cloud-url URL    the cloud database's address (http, https or file; default: the
                     environment's VELMORA_CLOUD_URL, the preference "cloud_url", else the
                     tree under assets/cloud)
  --offline          the device reports no internet connection (no advertisements, no
                     cloud values: the game uses the last good ones)
  --ad-fill PERCENT  how often the test advertisements load (default: the store int
                     "ads_fill", else 100); 0 shows the "not ready" and "load failed" paths
  --help             this text
)"
#ifdef VELMORA_ADMIN
           R"(  --admin            turn the admin menu on (the DEV button; T sets the camera preset)
)"
#endif
        ;
}

// error is written only when nullopt is returned. A repeated option overwrites the earlier value,
// so the last one counts.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // The word counts only in first place. From then on the other options are not recognised:
    // apart from --prefs PATH, every argument goes to the command as it stands, which lets
    // --string through.
    if (!args.empty() && args[0] == "prefs") {
        for (std::size_t i = 1; i < args.size(); ++i) {
            // The bound on i + 1 keeps args[++i] inside the vector. --prefs may stand anywhere
            // among the words, so "get coins --prefs a.db" leaves "get", "coins" as the command.
            if (args[i] == "--prefs" && i + 1 < args.size())
                o.prefsPath = args[++i];
            else
                o.prefsCommand.push_back(args[i]);
        }
        // An empty prefsCommand is how main tells that no preference command was given, so "prefs"
        // alone must be an error or it would start the game.
        if (o.prefsCommand.empty()) {
            error = "prefs: say list, keys, get, set, delete or reset";
            return std::nullopt;
        }
        return o;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Moves i on to the value, so the loop's own ++i then passes over it. The next argument is
        // taken whatever it looks like, which lets "--ad-fill -5" reach the range check.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // a still refers to the option itself after value() has moved i, so the message names the
        // option and not its value. The nullopt converts to the function's return type.
        auto fail = [&](const std::string& what) {
            error = a + " " + what;
            return std::nullopt;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
#ifdef VELMORA_ADMIN
        } else if (a == "--admin") {
            o.admin = true;
#endif
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--ad-fill") {
            // Parsed into a local so that adFill is set only by a checked number. Zero is a real
            // setting there and differs from unset.
            int n = 0;
            if (!value(v) || !parseNumber(v, n) || n < 0 || n > 100)
                return fail("needs a percentage (0 to 100)");
            o.adFill = n;
        } else if (a == "--frames") {
            // An explicit 0 is accepted and means the same as leaving the option out.
            if (!value(v) || !parseNumber(v, o.frames)) return fail("needs a whole number");
        } else if (a == "--dt") {
            if (!value(v) || !parseNumber(v, o.dt) || o.dt <= 0 || o.dt > 1)
                return fail("needs seconds in (0, 1]");
        } else if (a == "--seed") {
            if (!value(v) || !parseNumber(v, o.seed)) return fail("needs a whole number");
        } else if (a == "--width" || a == "--height") {
            int n = 0;
            if (!value(v) || !parseNumber(v, n) || n <= 0 || n > 16384)
                return fail("needs pixels (1 to 16384)");
            (a == "--width" ? o.width : o.height) = n;
        } else if (a == "--render-scale") {
            // Stays 0 when the value is "auto", and 0 is what renderScale uses for automatic.
            // "0.75" stores 0.75, while "0.4" is refused, and so is a typed "0".
            float scale = 0;
            if (!value(v) ||
                (v != "auto" && (!parseNumber(v, scale) || !(scale >= 0.5f && scale <= 1))))
                return fail("needs auto or a share from 0.5 to 1");
            o.renderScale = scale;
        } else if (a == "--prefs" || a == "--input" || a == "--trace" || a == "--log" ||
                   a == "--scene" || a == "--screenshot" || a == "--overdraw" ||
                   a == "--safe-area" || a == "--cloud-url" || a == "--sound-capture") {
            // One check serves the whole group, so a new option that takes a plain string needs
            // its name in the condition above and its own assignment below. The strings are not
            // examined here: a malformed safe area or an unknown scene shows up only when it is
            // used.
            if (!value(v)) return fail("needs a value");
            if (a == "--prefs") o.prefsPath = v;
            if (a == "--input") o.inputPath = v;
            if (a == "--trace") o.tracePath = v;
            if (a == "--log") o.logPath = v;
            if (a == "--scene") o.scene = v;
            if (a == "--screenshot") o.screenshotPath = v;
            if (a == "--overdraw") o.overdrawPath = v;
            if (a == "--safe-area") o.safeArea = v;
            if (a == "--cloud-url") o.cloudUrl = v;
            if (a == "--sound-capture") o.soundCapturePath = v;
        } else {
            // Values land here too, as separate entries: "--autoplay A --seed 3 B" leaves
            // "--autoplay", "A", "B", since --seed has already taken its 3. The order must be
            // kept, because level and theme names belong to the option before them.
            o.extra.push_back(a);  // the game's own modes read these (and their values)
        }
    }
    return o;
}

}  // namespace app
