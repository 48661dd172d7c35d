/*
 * Reads the options that choose how the game is played, and runs the autoplayer. parsePlayMode
 * turns the arguments left over by parseCommandLine into a PlayMode, and refuses combinations that
 * make no sense together. startAutopilot only adds an input source to an engine that the caller
 * made and runs. runAutoplay owns its whole run instead: it hands Velmora_AutoplayRun a factory
 * for engines on scratch stores, headless or sharing one window, plays the named levels in order
 * and reports to a stream. A flag shared by the window wrapper, the factory and the level loop
 * ends the run once the window is closed.
 */
#include "app/play_modes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ostream>

#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/app/window_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "game/themes/theme_controller.h"
#include "game/tools/autoplay_run.h"
#include "game/tools/autoplayer.h"
#include "game/tools/press_on.h"
#include "scenes/scenes.h"

namespace app {
namespace {

constexpr int kPhoneWidth = 1080, kPhoneHeight = 2340;

// The safe area is the whole screen here; --safe-area is not read for these runs. The screen is
// set again for each engine, so no level inherits a size from the one before.
std::unique_ptr<engine::Platform> headless(const Options& o) {
    const int w = o.width ? o.width : kPhoneWidth, h = o.height ? o.height : kPhoneHeight;
    engine::Screen::set(w, h, {0, 0, float(w), float(h)});
    return std::make_unique<engine::HeadlessPlatform>(o.dt);
}

std::unique_ptr<engine::Platform> window(int width, int height, bool hidden) {
    engine::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.hidden = hidden;
    wo.pauseWhenUnfocused = false;  // the autoplayer plays on while the developer looks elsewhere
    return engine::createWindowPlatform(wo);
}

// One window for a whole --watch run: each level's engine borrows it, so the levels play one
// after another in the same window instead of opening one each.
class BorrowedPlatform final : public engine::Platform {
public:
    // Holds references only, so the window and the flag must outlive every engine that borrows
    // them. Destroying an engine destroys this wrapper and leaves the window open for the next
    // level.
    explicit BorrowedPlatform(engine::Platform& owner, bool& closed)
        : _owner(owner), _closed(closed) {}
    const char* name() const override { return _owner.name(); }
    engine::Clock& clock() override { return _owner.clock(); }
    // The flag latches: once the window has asked to close, each later call returns false as well,
    // and runAutoplay sees the same flag.
    bool pollEvents(engine::InputState& input) override {
        if (!_owner.pollEvents(input)) _closed = true;
        return !_closed;
    }
    void render(engine::Scene& scene) override { _owner.render(scene); }
    bool openURL(const std::string& url) override { return _owner.openURL(url); }
    bool captureScreenshot(const std::string& path) override {
        return _owner.captureScreenshot(path);
    }
    void pace(int targetFrameRate, int vSyncCount) override {
        _owner.pace(targetFrameRate, vSyncCount);
    }

private:
    engine::Platform& _owner;
    bool& _closed;
};

// Marks where a list of names ends. A single dash does not count, so a name such as "-3" is still
// a name, and so is a bare "--".
bool isOption(const std::string& s) {
    return s.size() > 2 && s.starts_with("--");
}

}  // namespace

// Gives the theme's number, or -1 when no name matches; 0 is a valid theme, so callers must test
// for less than zero.
int themeNamed(const std::string& name) {
    for (int t = 0; t < Velmora_ThemeController::ThemeCount; ++t) {
        const std::string_view known = Velmora_ThemeController::themeName(Velmora_Theme(t));
        // With both ends given, equal also compares the lengths: "candy" finds Candy, while "cand"
        // finds nothing.
        if (std::equal(known.begin(), known.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return t;
    }
    return -1;
}

// Options are collected first and checked against each other after the loop, so their order is
// free: "--watch --autoplay A" is as good as "--autoplay A --watch". error is set on each path
// that returns nullopt.
std::optional<PlayMode> parsePlayMode(const std::vector<std::string>& extra, std::string& error) {
    PlayMode mode;
    auto setKind = [&](PlayMode::Kind k, const std::string& name) {
        // Play stands for no mode chosen yet. Naming the same mode again is allowed and adds to
        // its levels, so "--autoplay A --autoplay B" plays both.
        if (mode.kind != PlayMode::Kind::Play && mode.kind != k) {
            error = name + " cannot be combined with another of --autopilot, --autoplay, --preview";
            return false;
        }
        mode.kind = k;
        return true;
    };
    for (std::size_t i = 0; i < extra.size(); ++i) {
        const std::string& a = extra[i];
        if (a == "--autopilot") {
            if (!setKind(PlayMode::Kind::Autopilot, a)) return std::nullopt;
        } else if (a == "--autoplay" || a == "--preview") {
            if (!setKind(a == "--autoplay" ? PlayMode::Kind::Autoplay : PlayMode::Kind::Preview, a))
                return std::nullopt;
            // Takes names up to the next option or the end: "--autoplay A B --watch" gives levels
            // A and B, then --watch gets its own turn. Whether the names exist is not checked
            // here.
            while (i + 1 < extra.size() && !isOption(extra[i + 1]))
                mode.levels.push_back(extra[++i]);
        } else if (a == "--watch") {
            mode.watch = true;
        } else if (a == "--theme") {
            while (i + 1 < extra.size() && !isOption(extra[i + 1])) {
                const std::string& name = extra[++i];
                const int theme = themeNamed(name);
                if (theme < 0) {
                    error = "no theme named '" + name + "' (Default, Space, Candy, Ancient, City)";
                    return std::nullopt;
                }
                mode.themes.push_back(theme);
            }
            if (mode.themes.empty()) {
                error = "--theme needs one or more theme names";
                return std::nullopt;
            }
        } else {
            // A word that no option has claimed, such as a level name with no mode before it, ends
            // up here too.
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // The two modes that cannot run without level names.
    const bool named =
        mode.kind == PlayMode::Kind::Autoplay || mode.kind == PlayMode::Kind::Preview;
    if (named && mode.levels.empty()) {
        error = std::string(mode.kind == PlayMode::Kind::Autoplay ? "--autoplay" : "--preview") +
                " needs one or more level names";
        return std::nullopt;
    }
    if (!mode.themes.empty() && mode.kind != PlayMode::Kind::Preview) {
        error = "--theme goes with --preview";
        return std::nullopt;
    }
    if (mode.watch && mode.kind != PlayMode::Kind::Autoplay) {
        error = "--watch goes with --autoplay";
        return std::nullopt;
    }
    return mode;
}

// Call it once the screen size is known, as the player is built with it. The --seed value also
// seeds the player, so it shares the engine's seed.
void startAutopilot(engine::Engine& engine, const Options& options) {
    auto player = std::make_unique<Velmora_Autoplayer>(
        options.seed, engine::Vec2(engine::Screen::width(), engine::Screen::height()));
    player->pressOn(std::make_unique<Velmora_PressOn>());
    // Ownership goes to the engine, so pressOn has to be called before this line; afterwards
    // player is null.
    engine.addInputSource(std::move(player));
}

// Returns 0 only when every level was played and won. The log's echo and listener are changed for
// the length of the run, so each way out must put them back.
int runAutoplay(const Options& o, const PlayMode& mode, std::ostream& out) {
    // The report is the output: of the log, only what went wrong reaches the terminal.
    engine::Log::setEchoToStderr(false);
    const int echo = engine::Log::addListener([](engine::LogLevel level, std::string_view line) {
        // A string_view need not end in a null character, so its length is passed to the format.
        if (level != engine::LogLevel::Info)
            std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    });
    // Stays null without --watch. It and the flag are declared before run, whose factory captures
    // them by reference, and so they are destroyed after it.
    std::unique_ptr<engine::Platform> watched;
    bool closed = false;
    if (mode.watch && !(watched = window(o.width, o.height, false))) {
        engine::Log::removeListener(echo);
        engine::Log::setEchoToStderr(true);
        return 1;  // the window platform said why
    }
    // Makes a fresh engine on each call, so that a level starts from an empty store. Once the
    // window is closed it returns null instead of borrowing it again.
    Velmora_AutoplayRun run(
        [&](std::uint64_t seed) -> std::unique_ptr<engine::Engine> {
            std::unique_ptr<engine::Platform> platform;
            if (!mode.watch)
                platform = headless(o);
            else if (watched && !closed)
                platform = std::make_unique<BorrowedPlatform>(*watched, closed);
            if (!platform) return nullptr;
            // A scratch store: the player's own progress is never touched.
            auto engine = std::make_unique<engine::Engine>(
                std::move(platform), engine::Engine::Options{":memory:", seed});
            scenes::registerAll(engine->scenes());
            return engine;
        },
        o.seed);
    std::vector<Velmora_AutoplayRun::Result> results;
    // Real time for the summary, from a clock that does not jump when the system time is set. Game
    // time is a separate matter.
    const auto began = std::chrono::steady_clock::now();
    for (const std::string& name : mode.levels) {
        if (closed) break;  // the window was closed: watching is over
        // A name given twice is played twice. The line is flushed as soon as its level ends, so a
        // long run can be followed.
        results.push_back(run.play(name));
        out << Velmora_AutoplayRun::line(results.back()) << std::endl;
    }
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out << Velmora_AutoplayRun::summary(results, real) << std::endl;
    // The configuration is global, so the level name is cleared rather than left for whatever runs
    // next.
    Velmora_GameConfig::CSV.clear();
    engine::Log::removeListener(echo);
    engine::Log::setEchoToStderr(true);
    // A level during which the window was closed still has a result, so only those never started
    // are counted: with five levels and a close during the second, 3 of 5 were not played.
    if (results.size() < mode.levels.size()) {
        out << fmt::format("autoplay: the window was closed; {} of {} levels not played",
                           mode.levels.size() - results.size(), mode.levels.size())
            << std::endl;
        return 1;
    }
    for (const auto& r : results)
        if (!r.won) return 1;
    return 0;
}

}  // namespace app
