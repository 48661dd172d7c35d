/*
 * Turns the program's arguments into an Options value and prints the help text, as plain text or
 * as Markdown, from the same two constant tables. parseCommandLine looks up each argument by exact
 * name and scope; the row's apply function converts the value and stores it, while a word without
 * a row or an apply function is kept in order for the prefs command or the play modes to judge.
 * usage and usageMarkdown walk the tables and lay their strings out through wrap. Nothing here
 * changes shared state, so the public functions can be called in any order.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <type_traits>

namespace app {
namespace {

// The options are a table of our own rather than Debian's libcli11-dev: the game's command line
// has shapes a general parser does not give without as much code again (`prefs` verbs with
// their own options, mode options whose names run on to the next option and are read by the
// game's modes, errors worded as people and tests know them), and the table also prints
// docs/command-line.md, which CLI11's formatter does not.

template <typename T>
bool parseNumber(const std::string& s, T& out) {
    // from_chars takes no leading space and no plus sign, and a minus only for signed or floating
    // types, so -5 is refused for the unsigned --frames and --seed.
    const char* end = s.data() + s.size();
    // On a syntax error or an overflow from_chars leaves out untouched, so the field still holds
    // its default when this returns false.
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Compiled for float and double only; for the integer fields the check would have no meaning.
    // It may look at out before ec because a failed parse leaves the earlier value there.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(out)) return false;  // "nan" and "inf" parse, but no option means them
    // Requiring p to reach the end refuses trailing characters: 12 passes, while 12x stops at the
    // x and fails. An empty string fails through ec.
    return ec == std::errc() && p == end;
}

#ifdef VELMORA_ADMIN
// An ordinary constant rather than more #ifdef blocks, so the tables and loops below compile the
// same way in both builds and test it at run time.
constexpr bool kAdminBuild = true;
#else
constexpr bool kAdminBuild = false;
#endif

// The --wait-ms error text spells this limit out as well, so the two have to change together.
constexpr int kMaxWaitMs = 600000;

// Bits, so that one row can serve both command lines: --prefs carries kGame | kPrefs and is found
// with either.
enum Scope : unsigned { kGame = 1, kPrefs = 2 };

// One row of the table, filled by position, so a new field belongs at the end with a default or
// every row must be changed. A row whose apply can return false must have an error text, because
// parseCommandLine appends that text to the message without testing it for null.
struct Option {
    const char* name;
    // A row with a synopsis needs a help text too, since both listings build a string from help
    // without a null test.
    const char* synopsis;  // as listed; nullptr: listed with the option before it
    // A mask of Scope bits, tested with & when parsing.
    unsigned scope;
    const char* help;     // --help and the docs; '\n' breaks a line
    const char* details;  // the docs only (Markdown)
    // After the option's name when its value is missing or does not fit; nullptr: a flag.
    const char* error;
    // Stores the value (empty for a flag); nullptr: passed on as it stands, to the game's modes
    // (app/play_modes.cpp) or to the prefs command.
    bool (*apply)(Options&, const std::string&);
    // Such a row is neither found nor listed by --help in an ordinary build, but usageMarkdown
    // prints it regardless, so the document comes out the same from either build.
    bool adminBuildOnly = false;
};

// Returns true so that an apply function can be a single expression. An empty value is accepted,
// and for --prefs main then treats it as if the option had not been given.
bool text(std::string& field, const std::string& v) {
    field = v;
    return true;
}

// Rows are listed in this order, and a row without a synopsis relies on standing right after the
// one that lists it. The flags' functions return the true they assign, so they cannot fail. Rows
// with neither an error nor an apply function are recognised but handed on unread.
const Option kOptions[] = {
    {"--headless", "--headless", kGame,
     "no window: the scenes run on a virtual clock, on a virtual phone screen", nullptr, nullptr,
     [](Options& o, const std::string&) { return o.headless = true; }},
    {"--frames", "--frames N", kGame, "run N frames, then exit (headless default: 600)", nullptr,
     "needs a whole number",
     [](Options& o, const std::string& v) { return parseNumber(v, o.frames); }},
    {"--dt", "--dt S", kGame, "headless frame time in seconds (default 1/60)",
     "Numbers on the command line must be finite: `--dt nan` is refused.",
     "needs seconds in (0, 1]",
     [](Options& o, const std::string& v) {
         // The field is overwritten before the range is tested. That does no harm, because a false
         // result makes parseCommandLine drop the whole Options value. Zero is refused and 1 is
         // accepted.
         return parseNumber(v, o.dt) && o.dt > 0 && o.dt <= 1;
     }},
    {"--seed", "--seed K", kGame, "seed of the random numbers (default 1)",
     "Every random choice of a run follows from it.", "needs a whole number",
     [](Options& o, const std::string& v) { return parseNumber(v, o.seed); }},
    {"--prefs", "--prefs PATH", kGame | kPrefs,
     "preference store file (default: $XDG_DATA_HOME/velmora/prefs.sqlite)",
     "Usually `~/.local/share/velmora/prefs.sqlite`; `:memory:` keeps nothing. One game runs per "
     "store: a second one on the same store says \"already running with this store\" on stderr "
     "and in its log and exits 1. See [the store](store.md).",
     "needs a value", [](Options& o, const std::string& v) { return text(o.prefsPath, v); }},
    {"--wait-ms", "--wait-ms N", kPrefs,
     "velmora prefs: how long to wait for a store that another program is writing, in "
     "milliseconds (default 2000)",
     "A write that still finds the store busy then fails and says so.",
     "needs milliseconds (0 to 600000)",
     [](Options& o, const std::string& v) {
         // Both ends are allowed: 0 and 600000 pass, 600001 and -1 do not.
         return parseNumber(v, o.prefsWaitMs) && o.prefsWaitMs >= 0 && o.prefsWaitMs <= kMaxWaitMs;
     }},
    {"--string", "--string", kPrefs, "velmora prefs set: store the value as text", nullptr, nullptr,
     nullptr},
    {"--input", "--input FILE", kGame,
     "scripted pointer and key events by frame (headless), one a line\n"
     "(FRAME a whole number from 0):\n"
     "  FRAME down X Y | FRAME move X Y | FRAME up [X Y]\n"
     "  FRAME drag X1 Y1 X2 Y2 FRAMES | FRAME key NAME | FRAME keydown NAME\n"
     "  FRAME keyup NAME | FRAME text STRING      (pixels, origin bottom-left)",
     "For example `FRAME key Escape`, `FRAME text hello`, and `FRAME background` / `FRAME "
     "foreground` for the player switching away from the game and back (see [pause and "
     "resume](decisions.md#pause-and-resume)). `#` starts a comment. Lines may come in any "
     "order; a line with `-5` for FRAME is skipped with a log line, and a drag is played out as "
     "it runs, however long. A path that is not a file (a folder) is refused.",
     "needs a value", [](Options& o, const std::string& v) { return text(o.inputPath, v); }},
    {"--trace", "--trace FILE", kGame,
     "JSON lines {frame,time,kind,name,data}: game events, log lines, scene loads",
     "See [the trace](trace.md).", "needs a value",
     [](Options& o, const std::string& v) { return text(o.tracePath, v); }},
    {"--log", "--log FILE", kGame, "also append log lines to FILE",
     "A `--log`, `--trace` or `--screenshot` file that cannot be written, or that loses lines "
     "on the way (a full disk), is reported on stderr and the run exits with status 1.",
     "needs a value", [](Options& o, const std::string& v) { return text(o.logPath, v); }},
    {"--sound-capture", "--sound-capture FILE", kGame,
     "headless: the game's sound, as it would have played, to a WAV file (48 kHz mono)",
     "See [sound](sound.md).", "needs a value",
     [](Options& o, const std::string& v) { return text(o.soundCapturePath, v); }},
    {"--scene", "--scene NAME", kGame, "start in this scene instead of build index 0", nullptr,
     "needs a value", [](Options& o, const std::string& v) { return text(o.scene, v); }},
    {"--width", "--width W --height H", kGame,
     "window or virtual screen size in pixels (default: phone portrait)",
     "Headless, the default screen is 1080 x 2340, a 9 : 19.5 phone.", "needs pixels (1 to 16384)",
     [](Options& o, const std::string& v) {
         // Zero is refused here, which leaves 0 in Options free to mean that no width was given;
         // makePlatform and runPreview fall back to their defaults on it.
         return parseNumber(v, o.width) && o.width > 0 && o.width <= 16384;
     }},
    {"--height", nullptr, kGame, nullptr, nullptr, "needs pixels (1 to 16384)",
     [](Options& o, const std::string& v) {
         // A row of its own because the parser takes one value per name; the listing shows it
         // together with --width. Either may be given without the other.
         return parseNumber(v, o.height) && o.height > 0 && o.height <= 16384;
     }},
    {"--safe-area", "--safe-area X,Y,W,H", kGame, "virtual safe area in pixels (headless)",
     "One that does not read as four numbers is logged and the whole screen is used.",
     "needs a value",
     [](Options& o, const std::string& v) {
         // Kept as text and read later by makePlatform, so a malformed area leads to a warning
         // there and not to a refused command line. The field is optional, which is why the text
         // helper does not fit.
         o.safeArea = v;
         return true;
     }},
    {"--screenshot", "--screenshot FILE", kGame,
     "open the window, run --frames frames (default 120), save the last as PNG\n"
     "(with --preview: the picture of the levels)",
     "A fixed run of frames plays them all, whichever window has focus.", "needs a value",
     [](Options& o, const std::string& v) { return text(o.screenshotPath, v); }},
    {"--overdraw", "--overdraw FILE", kGame,
     "as --screenshot, but the last frame is a heat map of the fragments drawn per pixel (black "
     "none, blue 1, green 2, yellow 3, red 4, white 6+), and the fragments per pixel of each "
     "pass are printed",
     "See [performance](performance.md#the-counting-renderer).", "needs a value",
     [](Options& o, const std::string& v) { return text(o.overdrawPath, v); }},
    {"--render-scale", "--render-scale S", kGame,
     "resolution of the 3D scene as a share of the screen's, 0.5 to 1 (1: full sharpness), or "
     "auto (chosen from the frame time); the interface is always sharp. Without it, the setting "
     "\"render_scale\" (percent, 0 auto) decides",
     "See [performance](performance.md#the-render-scale).", "needs auto or a share from 0.5 to 1",
     [](Options& o, const std::string& v) {
         // Stays 0 for auto, the value Options uses for an automatic scale.
         float scale = 0;
         // The range test refuses a typed 0, so a stored 0 can only have come from the word auto.
         // For example 0.5 and 1 pass, 0.49 and 1.1 fail.
         if (v != "auto" && (!parseNumber(v, scale) || !(scale >= 0.5f && scale <= 1)))
             return false;
         // Sets the optional even for auto, so that auto on the command line overrides the stored
         // setting instead of falling back to it.
         o.renderScale = scale;
         return true;
     }},
    {"--cloud-url", "--cloud-url URL", kGame,
     "the cloud database's address (http, https or file; default: the environment's "
     "VELMORA_CLOUD_URL, the preference \"cloud_url\", else the tree under assets/cloud)",
     "See [the outside services](services.md#cloud-database-promotions-and-push-messages).",
     "needs a value", [](Options& o, const std::string& v) { return text(o.cloudUrl, v); }},
    {"--offline", "--offline", kGame,
     "the device reports no internet connection (no advertisements, no cloud values: the game "
     "uses the last good ones)",
     nullptr, nullptr, [](Options& o, const std::string&) { return o.offline = true; }},
    {"--ad-fill", "--ad-fill PERCENT", kGame,
     "how often the test advertisements load (default: the store int \"ads_fill\", else 100); 0 "
     "shows the \"not ready\" and \"load failed\" paths",
     nullptr, "needs a percentage (0 to 100)",
     [](Options& o, const std::string& v) {
         // Parsed into a local because the field is an optional: it must stay unset unless the
         // option is given, as 0 is a real percentage here.
         int n = 0;
         if (!parseNumber(v, n) || n < 0 || n > 100) return false;
         o.adFill = n;
         return true;
     }},
    {"--autopilot", "--autopilot", kGame,
     "the normal game played by the autoplayer (see the usage above)", nullptr, nullptr, nullptr},
    {"--autoplay", "--autoplay NAME...", kGame,
     "play each named level alone and judge it (see the usage above)", nullptr, nullptr, nullptr},
    {"--watch", "--watch", kGame, "with --autoplay: play the levels in the window", nullptr,
     nullptr, nullptr},
    {"--preview", "--preview NAME...", kGame,
     "draw each named level's platform (see the usage above)", nullptr, nullptr, nullptr},
    {"--theme", "--theme THEME...", kGame,
     "with --preview: draw each level in each named theme (Default, Space, Candy, Ancient, City)",
     nullptr, nullptr, nullptr},
    {"--help", "--help", kGame, "this text", nullptr, nullptr,
     [](Options& o, const std::string&) { return o.help = true; }},
    {"-h", nullptr, kGame, nullptr, nullptr, nullptr,
     [](Options& o, const std::string&) { return o.help = true; }},
    {"--help-markdown", "--help-markdown", kGame,
     "this text as Markdown, as docs/command-line.md holds it", nullptr, nullptr,
     [](Options& o, const std::string&) { return o.helpMarkdown = true; }},
    {"--admin", "--admin", kGame,
     "turn the admin menu on (the DEV button; T sets the camera preset)",
     "Only a build configured with `-DVELMORA_ADMIN=ON` has it (the tests build one as "
     "`build/velmora-admin`); see [the admin menu](decisions.md#the-admin-menu).",
     nullptr, [](Options& o, const std::string&) { return o.admin = true; }, true},
};

// One way of calling the program. Synopsis and help are required; details may be null and is then
// left out of the Markdown.
struct Form {
    const char* synopsis;
    const char* help;
    const char* details;  // the docs only (Markdown)
};

// Shared between the table below and prefsSynopsis, so the prefs command's own usage line matches
// --help.
constexpr const char* kPrefsForms =
    "velmora prefs list | keys | get KEY | set KEY VALUE [--string] | delete KEY | reset "
    "[--prefs PATH] [--wait-ms N]";

// Printed before the options in both listings. Several option rows point to the usage above for
// their explanation, so that order matters.
const Form kForms[] = {
    {"velmora [options]", "open the game window", nullptr},
    {"velmora --headless [options]", "run the same scenes without a window, on a virtual clock",
     nullptr},
    {kPrefsForms,
     "read and edit the preference store (progress, coins, ...); exits 1 when nothing could be "
     "read or written, and set refuses a value that does not fit the key's type",
     "`velmora prefs keys` lists every key the game reads, with its type and meaning "
     "([the store](store.md) lists them too). `list` and `get` only read: they never create, "
     "convert or move a file, and they work beside a running game (showing what it has kept in "
     "its journal too). `set`, `delete` and `reset` are refused beside a running game (\"a game "
     "is running with the store\"), and exit 1, saying why, when nothing was written (store "
     "locked, busy for longer than `--wait-ms`, read-only, not a regular file, or no such key "
     "for `delete`). `reset` starts the game afresh. `set` of a key the game does not read is "
     "made, with a warning (\"the game does not read 'coins'\"). `set` stores a value of the type "
     "the game reads for that key and refuses one that does not fit (`set level 3000000000`, "
     "`+5` or `1e3`); for a key the game does not know, a whole number is an int, a value that "
     "looks like another number is refused unless `--string` is given, and anything else is a "
     "string."},
    {"velmora --autopilot [options]",
     "the normal game from its stored progress, played by the autoplayer, popups and all (with "
     "--headless: stops after --frames)",
     "It plays chain after chain and goes on through the popups as a player would, pressing "
     "*next* after a win and *no thanks* after a loss (never *continue*, which asks for a "
     "video). It closes whatever else comes over the game (a test interstitial, the store's "
     "review sheet, the rate-us popup, the promotion card), one after the other from the top "
     "when several are stacked. The store and the trace work as usual, so `velmora --headless "
     "--autopilot --frames 60000 --trace t.jsonl` is a whole play-through to inspect; the trace "
     "adds `autopilot` lines for each press. In the window it stops when the window is closed."},
    {"velmora --autoplay NAME... [--watch] [--seed K] [--dt S]",
     "plays each named level alone (headless, a scratch store) and prints \"NAME won|lost "
     "SECONDS SWALLOWED\" per level, then a summary; a level is lost to a Save object or after "
     "90 s of game time; exit status 0 only when every level was won. --watch plays them in the "
     "window instead",
     "Each level is a one-level chain in a fresh game scene of its own with a scratch store "
     "(your progress is never touched). SECONDS are game seconds from the level's start, "
     "SWALLOWED the Kill objects swallowed; a loss says why in brackets. The summary line gives "
     "the levels lost, the slowest level and the pace. A name with no level file is reported as "
     "lost, not played. Each level's result depends only on the level and `--seed`, not on the "
     "levels before it. See [levels and the autoplayer](levels.md)."},
    {"velmora --preview NAME... --screenshot FILE [--width W --height H] [--theme THEME...]",
     "draws each level's platform as the game camera first shows it (offscreen, 540 x 1170 "
     "unless told); several levels make a contact sheet, four to a row. --theme draws each "
     "level in each named scenery theme (Default, Space, Candy, Ancient, City), the themes of a "
     "level side by side",
     "It needs a display or Xvfb; each picture carries the level's name in the corner and none "
     "of the game's interface. Theme names may come in any case."},
};

// Words of text on lines of at most `width` columns; the first line starts at column `at` (the
// caller has written that much), the others after `indent`. '\n' breaks a line, and a piece's
// leading spaces are kept.
std::string wrap(const std::string& text, std::size_t at, std::size_t indent, std::size_t width) {
    // Columns are counted in bytes, so a character of several bytes counts as more than one
    // column. Words are never split.
    std::string out;
    std::size_t column = at;
    std::istringstream pieces(text);
    bool firstPiece = true;
    for (std::string piece; std::getline(pieces, piece);) {
        if (!firstPiece) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
        }
        firstPiece = false;
        // A piece that is empty or all spaces gives npos, which min turns into the piece's size;
        // without it the substr calls below would run past the end and throw.
        const std::size_t lead = std::min(piece.find_first_not_of(' '), piece.size());
        out += piece.substr(0, lead);
        column += lead;
        // Prevents a break or a space before a piece's first word, so a word wider than the line
        // is written where it stands. It needs no reset after a wrap, because the word that caused
        // the wrap is written at once.
        bool fresh = true;  // no word on this line yet
        // Reading word by word collapses runs of spaces inside a piece; only the leading ones,
        // copied above, survive.
        std::istringstream words(piece.substr(lead));
        for (std::string word; words >> word;) {
            // The 1 is the space before the word. With width 99 and column 95, a word of 3 ends at
            // 99 and stays, and a word of 4 goes to the next line.
            if (!fresh && column + 1 + word.size() > width) {
                // Continuation lines repeat the piece's own leading spaces, so an indented line of
                // the --input help stays indented when it wraps.
                out += '\n' + std::string(indent + lead, ' ');
                column = indent + lead;
            } else if (!fresh) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
            fresh = false;
        }
    }
    return out;
}

// "  SYNOPSIS   help", the help from column `helpColumn`, or from the next line when the
// synopsis reaches well past it.
std::string entry(const std::string& synopsis, const char* help, std::size_t helpColumn) {
    // The synopsis starts at column 2 after the two spaces, and its own continuation lines are
    // indented by 6.
    std::string out = "  " + wrap(synopsis, 2, 6, 99);
    // Allows the help to start up to 4 columns late before it moves to its own line. A synopsis
    // that wrapped has far more characters than that, so it takes this branch too. With helpColumn
    // 21, an out of 22 characters gives 25 and stays on the line; 23 gives 26 and moves down.
    if (out.size() + 3 > helpColumn + 4) {
        out += '\n' + std::string(helpColumn, ' ');
        return out + wrap(help, helpColumn, helpColumn, 99) + '\n';
    }
    // Leaves at least three spaces. For --frames N, out has 12 characters, so max(15, 21) - 12
    // adds 9 and the help starts at 21; for --sound-capture FILE it has 22, and the help starts at
    // 25.
    out += std::string(std::max(out.size() + 3, helpColumn) - out.size(), ' ');
    // out.size() is the current column only because out is still a single line here.
    return out + wrap(help, out.size(), helpColumn, 99) + '\n';
}

// Returns a pointer into the static table, or null. An option of the other command line counts as
// not found, as does an admin row in an ordinary build, so the caller passes the word on just like
// an unknown one.
const Option* find(const std::string& name, unsigned scope) {
    for (const Option& opt : kOptions)
        if (name == opt.name && (opt.scope & scope) && (!opt.adminBuildOnly || kAdminBuild))
            return &opt;
    return nullptr;
}

// Follows the program's name and a colon in both listings, so it starts in lower case.
constexpr const char* kTitle = "drag the hole, swallow every white object, never a pink one.";

}  // namespace

const char* prefsSynopsis() {
    // A string literal, valid for the whole run; the caller does not free it.
    return kPrefsForms;
}

std::string usage() {
    std::string out = std::string("velmora: ") + kTitle + "\n\nusage:\n";
    // The forms are longer than the options, hence a help column of 36 here against 21 below.
    for (const Form& f : kForms) out += entry(f.synopsis, f.help, 36);
    out += "\noptions:\n";
    for (const Option& opt : kOptions)
        if (opt.synopsis && (!opt.adminBuildOnly || kAdminBuild))
            out += entry(opt.synopsis, opt.help, 21);
    return out;
}

std::string usageMarkdown() {
    // Makes one list item. The help must not be empty, since its first letter is capitalised, and
    // should carry no final full stop, since one is added.
    auto item = [](const char* synopsis, const char* help, const std::string& details) {
        std::string text = help;
        // The hand-made line breaks suit the terminal only. As spaces they let wrap refill the
        // paragraph, which also drops the indentation that followed them.
        std::replace(text.begin(), text.end(), '\n', ' ');
        // toupper is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast.
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        std::string out = "- `" + std::string(synopsis) + "`: ";
        // Here too out is one line, so its size is the column where the help begins.
        out += wrap(text + ".", out.size(), 2, 100) + '\n';
        // The blank line and the indent of two make the details a second paragraph inside the same
        // list item.
        if (!details.empty()) out += "\n  " + wrap(details, 2, 2, 100) + '\n';
        return out + '\n';
    };
    std::string out =
        "# The command line\n\n"
        "<!-- Printed by `velmora --help-markdown` from the option table in app/command_line.cpp,\n"
        "     which is also the parser and `velmora --help`. A test compares this file with it:\n"
        "     after changing the table, run build/velmora --help-markdown > docs/command-line.md "
        "-->\n\n";
    out += std::string("Velmora: ") + kTitle + "\n\n## Usage\n\n";
    for (const Form& f : kForms) out += item(f.synopsis, f.help, f.details ? f.details : "");
    out += "## Options\n\n";
    for (const Option& opt : kOptions) {
        // Skips --height and -h, which are listed with, or are short for, another row.
        if (!opt.synopsis) continue;
        std::string details = opt.details ? opt.details : "";
        // Tests for equality, not for the bit: --prefs works on both command lines and must not
        // get this note. For --string, which has no details, the note stands alone and wrap drops
        // its trailing space.
        if (opt.scope == kPrefs) details = "Only with `velmora prefs`. " + details;
        out += item(opt.synopsis, opt.help, details);
    }
    return out +
           "An option the game does not know is refused (\"unknown option '--bogus'\"), as is a "
           "value that\ndoes not fit: the error and this usage go to stderr, and the exit status "
           "is 2.\n";
}

// Works from left to right and stops at the first error. When an option is repeated the last value
// wins, while words passed on pile up in order.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Only the first argument selects the prefs command; later on the word is passed to the game's
    // modes like any other.
    const bool prefs = !args.empty() && args[0] == "prefs";
    for (std::size_t i = prefs ? 1 : 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* opt = find(a, prefs ? kPrefs : kGame);
        // A non-null error marks an option that takes a value. The next argument is that value
        // whatever it looks like, so --seed -5 fails as a number and is not taken for another
        // option.
        const bool valueMissing = opt && opt->error && i + 1 >= args.size();
        // The game's own modes read what is passed on (with its values), the prefs command its
        // verbs; a prefs option without its value goes to the command, which says how it is used.
        if (!opt || !opt->apply || (prefs && valueMissing)) {
            (prefs ? o.prefsCommand : o.extra).push_back(a);
            // Only this word is passed on; its values come round the loop as words of their own.
            // So --autoplay A B --seed 7 leaves --autoplay, A and B in extra and 7 in seed.
            continue;
        }
        // valueMissing is tested first because args[++i] would otherwise read past the end. The
        // increment also consumes the value, so the loop does not see it as an option.
        if (valueMissing || !opt->apply(o, opt->error ? args[++i] : std::string())) {
            // Reads as one sentence: --dt 2 gives "--dt needs seconds in (0, 1]".
            error = a + " " + opt->error;
            return std::nullopt;
        }
    }
    // Reached by prefs alone or with nothing but its options, as in prefs --wait-ms 5. It also
    // lets main recognise a prefs run by a non-empty prefsCommand.
    if (prefs && o.prefsCommand.empty()) {
        error = "prefs: say list, keys, get, set, delete or reset";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
