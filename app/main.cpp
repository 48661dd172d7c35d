// velmora: the game's program. Opens the window, or runs the same scenes headless, or edits the
// preference store (see usage()).
#include <fmt/format.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/command_line.h"
#include "app/play_modes.h"
#include "app/prefs_command.h"
#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/app/png_file.h"
#include "engine/app/window_platform.h"
#include "engine/audio/capture_audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scripted_input.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/prefs/store_lock.h"
#include "engine/render/overdraw_map.h"
#include "engine/render/render_stats.h"
#include "game/tools/admin_menu.h"
#include "game/ui/save_notice.h"
#include "platform/ads/stand_in_ad_service.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/reachability/reachability_service.h"
#include "scenes/scenes.h"

namespace {

// Default virtual screen of headless runs: a 9 : 19.5 phone.
constexpr int kPhoneWidth = 1080;
// Used when --height is absent; width and height fall back separately, so giving one keeps the
// other's default.
constexpr int kPhoneHeight = 2340;

// Returns false for missing numbers, wrong separators or an empty area. Spaces after the commas
// are accepted, because >> skips them. out may be partly overwritten on failure, so the caller has
// to set it again.
bool parseSafeArea(const std::string& text, engine::Rect& out) {
    std::istringstream in(text);
    char c1, c2, c3;
    // The stream is tested first: the separators are uninitialised until it has read them.
    return static_cast<bool>(in >> out.x >> c1 >> out.y >> c2 >> out.width >> c3 >> out.height) &&
           c1 == ',' && c2 == ',' && c3 == ',' && out.width > 0 && out.height > 0;
}

// Can return null when no window could be made; main then exits with 1.
std::unique_ptr<engine::Platform> makePlatform(const app::Options& o) {
    if (o.headless) {
        const int w = o.width ? o.width : kPhoneWidth;
        const int h = o.height ? o.height : kPhoneHeight;
        engine::Rect safe{0, 0, float(w), float(h)};
        if (o.safeArea && !parseSafeArea(*o.safeArea, safe)) {
            engine::Log::warning("--safe-area needs X,Y,W,H in pixels; using the whole screen");
            // parseSafeArea may have stored some of the numbers before it failed, so the whole
            // screen is set afresh.
            safe = {0, 0, float(w), float(h)};
        }
        // The virtual screen gets its size and safe area here, since there is no window to take
        // them from.
        engine::Screen::set(w, h, safe);
        return std::make_unique<engine::HeadlessPlatform>(o.dt);
    }
    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    // A fixed run of frames (--frames, --screenshot) plays them all, whichever window has focus.
    wo.pauseWhenUnfocused = o.frames == 0 && o.screenshotPath.empty();
    return engine::createWindowPlatform(wo);
}

// A log or trace that lost lines is a failed run, whatever the game did.
int closeOutputs(const app::Options& o, int status) {
    // Both files are closed even when the first one fails, and an earlier non-zero status is kept:
    // 2 stays 2, 0 becomes 1.
    if (!engine::Trace::close()) {
        std::fprintf(stderr, "velmora: the trace file '%s' is incomplete\n", o.tracePath.c_str());
        status = status ? status : 1;
    }
    if (!engine::Log::closeFile()) {
        std::fprintf(stderr, "velmora: the log file '%s' is incomplete\n", o.logPath.c_str());
        status = status ? status : 1;
    }
    return status;
}

// The last frame's fragment counts: the heat map, and the figures of each pass on stdout.
bool writeOverdraw(const std::string& path) {
    // Holds counts only if countFragments was on for a frame, which main arranges for the last
    // one.
    const engine::RenderStats& s = engine::RenderStats::last();
    if (s.fragmentMap.empty()) {
        std::fprintf(stderr, "velmora: no frame was counted for '%s'\n", path.c_str());
        return false;
    }
    const auto rgba = engine::overdrawImage(s.fragmentMap, s.width, s.height);
    if (!engine::writePng(path, s.width, s.height, rgba.data())) {
        std::fprintf(stderr, "velmora: cannot write '%s'\n", path.c_str());
        return false;
    }
    // A double, so the counts below divide into fractions: 5054400 scene fragments on 1080 x 2340,
    // which is 2527200 pixels, print as 2.00.
    const double px = double(s.width) * s.height;
    const auto& f = s.fragments;
    std::printf(
        "overdraw: %.2f fragments per pixel at %d x %d, render scale %.2f (shadow map %.2f, "
        "scene %.2f, particles %.2f, upscale %.2f, interface %.2f)\n",
        s.overdraw(), s.width, s.height, double(s.renderScale), f.shadow / px, f.scene / px,
        f.particles / px, f.upscale / px, f.interface / px);
    return true;
}

}  // namespace

// The order matters: options, help and the prefs command come first, then the log and trace files,
// the store's lock, the engine, its settings and the first scene. A command line that cannot be
// used exits with 2, a run that failed with 1.
int main(int argc, char** argv) {
    std::string error;
    const auto parsed =
        app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), app::usage().c_str());
        return 2;
    }
    const app::Options& o = *parsed;
    // Tested before the play mode is parsed, so --help still works next to a word that
    // parsePlayMode would refuse.
    if (o.help || o.helpMarkdown) {
        std::fputs((o.help ? app::usage() : app::usageMarkdown()).c_str(), stdout);
        return 0;
    }
    const std::string prefsPath =
        o.prefsPath.empty() ? engine::PreferenceStore::defaultPath() : o.prefsPath;
    // Leaves before a log, a lock or an engine exists; the prefs command gets only the path, its
    // words and the wait.
    if (!o.prefsCommand.empty())
        return app::runPrefsCommand(prefsPath, o.prefsCommand, o.prefsWaitMs, std::cout, std::cerr);
    // Words the option table did not handle are judged here, so an unknown option is reported at
    // this point and not by parseCommandLine.
    const auto mode = app::parsePlayMode(o.extra, error);
    if (!mode) {
        std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), app::usage().c_str());
        return 2;
    }

    Velmora_AdminMenu::Admin = o.admin;
    // Opened before the modes and the lock, so that their messages reach the file as well.
    if (!o.logPath.empty() && !engine::Log::setFile(o.logPath)) {
        std::fprintf(stderr, "velmora: cannot write the log file '%s'\n", o.logPath.c_str());
        return 1;
    }
    if (!o.tracePath.empty() && !engine::Trace::open(o.tracePath)) {
        std::fprintf(stderr, "velmora: cannot write the trace file '%s'\n", o.tracePath.c_str());
        return 1;
    }
    // These two modes return before the lock is taken because they do not play on the player's
    // store; the preview, for one, opens :memory:.
    if (mode->kind == app::PlayMode::Kind::Autoplay || mode->kind == app::PlayMode::Kind::Preview) {
        const int rc = mode->kind == app::PlayMode::Kind::Autoplay
                           ? app::runAutoplay(o, *mode, std::cout)
                           : app::runPreview(o, *mode);
        return closeOutputs(o, rc);
    }
    // One game per store: a second would write over the first one's progress.
    std::optional<engine::StoreLock> lock;
    // An in-memory store has no file that another game could share, so there is nothing to lock.
    if (prefsPath != ":memory:") {
        // The optional is declared outside this block and before the engine, so the lock is held
        // until the engine has been destroyed and has finished with the store.
        lock.emplace(prefsPath);
        if (lock->state() == engine::StoreLock::State::Taken) {
            engine::Log::error(fmt::format(
                "velmora: already running with this store ('{}'); close the other game, or give "
                "--prefs another store",
                prefsPath));
            // Goes through closeOutputs so that the error just logged is written out before the
            // program ends.
            return closeOutputs(o, 1);
        }
        if (lock->state() == engine::StoreLock::State::Refused) {
            // Without the lock a second game could write over this one's progress.
            engine::Log::error(
                fmt::format("velmora: cannot lock the store ('{}'): {}; remove it, or give --prefs "
                            "another store",
                            prefsPath, lock->why()));
            return closeOutputs(o, 1);
        }
    }
    auto platform = makePlatform(o);
    if (!platform) return 1;
    engine::Engine engine(std::move(platform), {prefsPath, o.seed});
    if (!o.soundCapturePath.empty()) {
        // Gives null when the engine's audio device is not the capturing one, which is how a run
        // with a window is told apart.
        auto* capture = dynamic_cast<engine::CaptureAudioDevice*>(engine.audioDevice());
        if (!capture) {
            std::fprintf(stderr, "velmora: --sound-capture needs --headless\n");
            return 2;
        }
        // Called before the first frame, so the file covers the run from its start.
        if (!capture->writeWav(o.soundCapturePath)) return 1;
    }
    Velmora_SaveNotice::watch(engine.prefs());
    // The 3D pass's resolution: the flag, else the player's setting in percent (0: automatic).
    engine::Application::setRenderScale(
        o.renderScale ? *o.renderScale : float(engine::Prefs::getInt("render_scale", 0)) / 100.0f);
    if (!o.inputPath.empty()) {
        auto script = engine::ScriptedInput::load(o.inputPath);
        if (!script) return 1;
        engine.addInputSource(std::make_unique<engine::ScriptedInput>(std::move(*script)));
    }
    // These settings, like the input script above, are in place before the first scene loads, so
    // its objects already find them.
    if (o.offline) ReachabilityService::current().setForcedOffline(true);
    // Passed on even when unset; the empty optional leaves the choice to the stored value.
    StandInAdService::setFillRateOverride(o.adFill);
    CloudSettings::setCommandLineAddress(o.cloudUrl);
    // The autopilot is the normal game in all other respects: it shares the lock, the store and
    // the frame loop below.
    if (mode->kind == app::PlayMode::Kind::Autopilot) app::startAutopilot(engine, o);
    // Has to come before loadNow, which looks a scene up by index or name among those registered.
    scenes::registerAll(engine.scenes());
    const bool loaded = o.scene.empty() ? engine.scenes().loadNow(engine.scene(), 0)
                                        : engine.scenes().loadNow(engine.scene(), o.scene);
    if (!loaded) {
        std::fprintf(stderr, "velmora: no scene '%s'\n", o.scene.c_str());
        return 2;
    }

    const bool screenshot = !o.screenshotPath.empty();
    const bool overdraw = !o.overdrawPath.empty() && !o.headless;
    std::uint64_t frames = o.frames;
    // Zero survives only for ordinary play in a window, where it means no limit. Headless gets 600
    // even with --screenshot; in a window --screenshot or --overdraw alone gets 120.
    if (frames == 0 && (o.headless || screenshot || overdraw)) frames = o.headless ? 600 : 120;
    // Counts from 1, so f equals frames in the last round, and with no limit the tests for the
    // last frame never hold.
    for (std::uint64_t f = 1; frames == 0 || f <= frames; ++f) {
        // Requested before the frame that is to be captured, as the picture is taken while that
        // frame runs.
        if (screenshot && f == frames) engine::Application::captureScreenshot(o.screenshotPath);
        // Set anew each round, so only the last frame is counted and the others run without it.
        engine::RenderStats::countFragments = overdraw && f == frames;
        // A false result ends the run early, for instance before a screenshot has been requested;
        // the check after the loop then sets the status.
        if (!engine.frame()) break;
    }
    engine::RenderStats::countFragments = false;
    int status = 0;
    // Runs before the engine shuts down, while the last frame's figures are still at hand.
    if (overdraw && !writeOverdraw(o.overdrawPath)) status = 1;
    if (screenshot && !engine::Application::screenshotWritten()) {
        engine::Log::error(
            fmt::format("velmora: the screenshot '{}' was not written", o.screenshotPath));
        status = 1;
    }
    // The store says what it could not write while the log and the trace are still open.
    if (!engine.shutdown()) status = 1;
    return closeOutputs(o, status);
}
