/*
 * Runs a level by setting the static game configuration, building a fresh engine with an
 * autoplayer as its input, loading the scene and stepping frames until an end is known. The game
 * controller's events set the end and count swallowed objects, while the loop in play only polls
 * those fields. The configuration must be in place before the scene loads, and the handlers are
 * attached after it, once the controller exists. The static helpers then turn results into report
 * text.
 */
#include "game/tools/autoplay_run.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "engine/app/application.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/tools/autoplayer.h"

namespace {

// Seconds of clock time past the limit after which a level whose game time stands still (time
// scale 0) is given up.
constexpr double kStandStill = 10;

// Each level's own seed, so that a level plays the same alone as within any list.
std::uint64_t levelSeed(std::uint64_t seed, const std::string& name) {
    // Each byte is mixed in by XOR and multiplication, so the order of letters counts: "ab" and
    // "ba" give different seeds. Unsigned overflow wraps by definition. Changing either constant
    // changes how every level is played for a given seed.
    std::uint64_t h = 1469598103934665603ull ^ seed;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool isLevelName(const std::string& name) {
    // A comma would split the one-level chain into several.
    return !name.empty() && name.find(',') == std::string::npos &&
           engine::Assets::isSafePath("Levels/" + name) && engine::Assets::exists("Levels/" + name);
}

}  // namespace

Velmora_AutoplayRun::Velmora_AutoplayRun(EngineMaker makeEngine, std::uint64_t seed,
                                         float timeLimit)
    : _makeEngine(std::move(makeEngine)), _seed(seed), _timeLimit(timeLimit) {}

Velmora_AutoplayRun::~Velmora_AutoplayRun() {
    // Covers the case where play is left by an exception with the handlers still attached; after a
    // normal play there is nothing left to remove.
    unsubscribe();
}

void Velmora_AutoplayRun::unsubscribe() {
    if (Velmora_GameController* g = _game.get()) {
        g->onGameWin.remove(this, &Velmora_AutoplayRun::handleGameWin);
        g->onGameOver.remove(this, &Velmora_AutoplayRun::handleGameOver);
        g->onObjectFallen.remove(this, &Velmora_AutoplayRun::handleObjectFallen);
    }
    _game = nullptr;
}

void Velmora_AutoplayRun::handleGameWin() {
    // The first end reported stands. A frame runs to its finish before the loop looks at _end, so
    // a later win or loss in the same frame must not overwrite it.
    if (_end == End::None) _end = End::Won;
}

void Velmora_AutoplayRun::handleGameOver() {
    if (_end == End::None) _end = End::Lost;
}

Velmora_AutoplayRun::Result Velmora_AutoplayRun::play(const std::string& name) {
    Result r;
    r.name = name;
    if (!isLevelName(name)) {
        r.why = "no such level";
        return r;
    }
    Velmora_GameConfig::CSV = name;
    Velmora_GameConfig::LevelIndex = 0;
    Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
    const std::unique_ptr<engine::Engine> engine = _makeEngine(_seed);
    if (!engine) {
        r.why = "no engine to play it in";
        return r;
    }
    // The engine gets the run's seed, the autoplayer one mixed with the level's name. The screen
    // size is read only after the engine has been made.
    engine->addInputSource(std::make_unique<Velmora_Autoplayer>(
        levelSeed(_seed, name), engine::Vec2(engine::Screen::width(), engine::Screen::height())));
    // Reset before the scene loads, since the previous level's end would otherwise stop the loop
    // before its first frame.
    _end = End::None;
    _swallowed = 0;

    if (!engine->scenes().loadNow(engine->scene(), "Game") || !Velmora_GameController::instance) {
        r.why = "the game scene did not load";
        return r;
    }
    _game = Velmora_GameController::instance;
    _game->onGameWin.add(this, &Velmora_AutoplayRun::handleGameWin);
    _game->onGameOver.add(this, &Velmora_AutoplayRun::handleGameOver);
    _game->onObjectFallen.add(this, &Velmora_AutoplayRun::handleObjectFallen);

    const engine::TimeState& time = engine::Time::state();
    // time is a reference and moves on with each frame, while these two are copies taken after
    // loading, so loading does not count against the limit.
    const double start = time.time, clockStart = time.unscaledTime;
    // With the default limit of 90, a level stops after 90 s of game time or 100 s of clock time,
    // whichever comes first. The second bound ends a level whose game time no longer advances.
    while (_end == End::None && time.time - start < _timeLimit &&
           time.unscaledTime - clockStart < _timeLimit + kStandStill)
        if (!engine->frame()) break;

    r.seconds = float(time.time - start);
    r.swallowed = _swallowed;
    // Read while the engine is still alive. Index 0 is enough because the chain holds a single
    // level.
    if (Velmora_GameController* g = _game.get())
        if (Velmora_Level* level = g->levelAt(0)) r.kills = level->totalKills();
    r.won = _end == End::Won;
    if (_end == End::Lost)
        r.why = "a Save object fell";
    else if (_end == End::None)
        r.why = fmt::format("out of time after {:.0f} s", _timeLimit);
    // Done before returning, because the engine is a local and is destroyed on the way out.
    unsubscribe();
    return r;
}

std::string Velmora_AutoplayRun::line(const Result& r) {
    // A loss may read "L7 lost 42.3 3 (a Save object fell; 3 of 5 swallowed)". With no kill count,
    // as for a name that was not played, only the reason is in the brackets.
    std::string s =
        fmt::format("{} {} {:.1f} {}", r.name, r.won ? "won" : "lost", r.seconds, r.swallowed);
    if (!r.won && r.kills > 0)
        s += fmt::format(" ({}; {} of {} swallowed)", r.why, r.swallowed, r.kills);
    else if (!r.won && !r.why.empty())
        s += fmt::format(" ({})", r.why);
    return s;
}

std::string Velmora_AutoplayRun::summary(const std::vector<Result>& results, double realSeconds) {
    std::vector<std::string> lost;
    const Result* slowest = nullptr;
    double gameSeconds = 0;
    for (const Result& r : results) {
        // Only won levels compete for slowest, since a timeout would otherwise take the place; on
        // a tie the earlier level stays. Lost levels still add their game seconds.
        if (!r.won)
            lost.push_back(r.name);
        else if (!slowest || r.seconds > slowest->seconds)
            slowest = &r;
        gameSeconds += r.seconds;
    }
    std::string s =
        fmt::format("autoplay: {} of {} won", results.size() - lost.size(), results.size());
    if (!lost.empty()) s += fmt::format("; lost: {}", fmt::join(lost, " "));
    if (slowest) s += fmt::format("; slowest {} ({:.1f} s)", slowest->name, slowest->seconds);
    // 30 levels in 120 real seconds give 15 per minute. Levels that were refused count too, and a
    // zero duration gives 0 instead of a division by zero.
    const double perMinute = realSeconds > 0 ? results.size() * 60.0 / realSeconds : 0;
    s += fmt::format("; {:.0f} game s in {:.1f} s real ({:.1f} levels/min)", gameSeconds,
                     realSeconds, perMinute);
    return s;
}
