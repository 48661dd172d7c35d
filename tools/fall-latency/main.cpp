// velmora-fall-latency: how long objects linger between reaching the hole and being counted.
// Plays shipped levels with the autoplayer (headless, virtual clock, as velmora --autoplay does)
// and times every Kill object from the moment it enters the hole's mouth (the gravity detector
// moves it onto its fallen layer) to the moment its fall is counted. Prints the median, the 95th
// percentile and the worst, with the objects that entered the mouth and never fell.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers.h"
#include "game/core/brick.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/tools/autoplayer.h"
#include "scenes/scenes.h"

namespace {

// Keeps the level name beside each latency, so that once main has pooled the falls of all levels
// it can still say which level the worst one came from.
struct Sample {
    std::string level;
    float seconds;
};

// One level's outcome. won stays false not only on a loss but also when the scene does not load,
// the time limit passes or the engine stops; main counts all of these as not won.
struct LevelResult {
    std::vector<float> latencies;
    int neverFell = 0;
    bool won = false;
};

bool fallen(int layer) {
    return layer == int(Velmora_Layers::KillFallen) || layer == int(Velmora_Layers::SaveFallen);
}

// Plays one level in an engine of its own, which lives until the call returns. The config statics
// are filled in before the "Game" scene is loaded, and the level's name reaches the game through
// them alone. timeLimit is in game seconds, so a slow machine does not cut a level short.
LevelResult play(const std::string& name, std::uint64_t seed, float timeLimit) {
    LevelResult result;
    engine::Screen::set(1080, 2340, {0, 0, 1080, 2340});
    Velmora_GameConfig::CSV = name;
    Velmora_GameConfig::LevelIndex = 0;
    Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
    auto engine = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(),
                                                   engine::Engine::Options{":memory:", seed});
    scenes::registerAll(engine->scenes());
    // The autoplayer is given the same 1080 x 2340 as Screen::set above and the same seed as the
    // engine; change the sizes together.
    engine->addInputSource(std::make_unique<Velmora_Autoplayer>(seed, engine::Vec2(1080, 2340)));
    if (!engine->scenes().loadNow(engine->scene(), "Game") || !Velmora_GameController::instance)
        return result;
    Velmora_GameController* game = Velmora_GameController::instance;

    // Holds the objects now between mouth and count: the loop below adds them and onObjectFallen
    // removes them, so what is left at the end is neverFell. The pointers serve only as keys and
    // are not followed.
    std::map<const engine::GameObject*, double> entered;  // first entry into the mouth, game time
    bool over = false;
    game->onGameWin.add([&] { over = result.won = true; });
    game->onGameOver.add([&] { over = true; });
    game->onObjectFallen.add([&](engine::GameObject* o) {
        const auto at = entered.find(o);
        if (at == entered.end()) return;  // pushed in without the hole's release (rare)
        result.latencies.push_back(float(engine::Time::time() - at->second));
        entered.erase(at);
    });
    const double start = engine::Time::time();
    while (!over && engine::Time::time() - start < timeLimit) {
        if (!engine->frame()) break;
        Velmora_Level* level = game->velmoraLevel;
        if (!level) continue;
        // Looked at after each frame, so an entry time is exact only to one frame. The contains
        // test limits the work to new arrivals and the first time seen stands.
        for (const auto& brick : level->killBricks()) {
            if (!brick) continue;
            const engine::GameObject* o = &brick->gameObject();
            if (fallen(o->layer()) && !entered.contains(o))
                entered.emplace(o, engine::Time::time());
        }
    }
    // Objects still waiting when the level ended lingered at least this long.
    result.neverFell = static_cast<int>(entered.size());
    Velmora_GameConfig::CSV.clear();
    return result;
}

// Nearest-rank percentile, without interpolation; v is a copy, so sorting leaves the caller's
// order alone. With 10 values and p 0.95 the index is int(0.95 * 9 + 0.5) = int(9.05) = 9, the
// largest; p 1.0 gives the maximum. An empty list gives 0.
float percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    std::uint64_t seed = 1;
    bool perLevel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) {
            seed = std::stoull(argv[++i]);
        } else if (a == "--levels") {
            perLevel = true;
        } else if (a == "--help") {
            std::puts(
                "velmora-fall-latency [NAME...] [--seed K] [--levels]\n"
                "  plays the named levels (default 1 to 200) with the autoplayer and reports the\n"
                "  seconds from an object entering the hole's mouth to its fall being counted:\n"
                "  median, 95th percentile, worst. --levels prints a line per level.");
            return 0;
        } else {
            names.push_back(a);
        }
    }
    if (names.empty())
        for (int n = 1; n <= 200; ++n) names.push_back(std::to_string(n));
    engine::Log::setEchoToStderr(false);

    std::vector<Sample> all;
    int neverFell = 0, lost = 0;
    for (const std::string& name : names) {
        // Every level gets the same seed and at most 90 seconds of game time.
        const LevelResult r = play(name, seed, 90);
        for (float s : r.latencies) all.push_back({name, s});
        neverFell += r.neverFell;
        lost += r.won ? 0 : 1;
        if (perLevel)
            std::printf("%s %s objects %zu median %.2f worst %.2f never fell %d\n", name.c_str(),
                        r.won ? "won" : "lost", r.latencies.size(), percentile(r.latencies, 0.5),
                        percentile(r.latencies, 1.0), r.neverFell);
    }
    std::vector<float> seconds;
    for (const Sample& s : all) seconds.push_back(s.seconds);
    // With no samples this is all.end(), which the report must test before reading it; it then
    // prints 0 and "-". On a tie the earliest level played is named.
    const auto worst =
        std::max_element(all.begin(), all.end(),
                         [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    // Exactly 0.6 s counts as within, while exactly 3 s is not over 3. The share is of counted
    // falls only: 45 of 50 prints 90.0%, however many objects never fell.
    const auto within =
        std::count_if(seconds.begin(), seconds.end(), [](float s) { return s <= 0.6f; });
    const auto over3 =
        std::count_if(seconds.begin(), seconds.end(), [](float s) { return s > 3.0f; });
    std::printf(
        "fall latency over %zu levels (%d not won), %zu objects: median %.2f s, p95 %.2f s, "
        "worst %.2f s (level %s); %.1f%% within 0.6 s, %td over 3 s; %d entered the mouth and "
        "never fell\n",
        names.size(), lost, seconds.size(), percentile(seconds, 0.5), percentile(seconds, 0.95),
        worst == all.end() ? 0.0f : worst->seconds, worst == all.end() ? "-" : worst->level.c_str(),
        seconds.empty() ? 0.0 : 100.0 * double(within) / double(seconds.size()), over3, neverFell);
    // Levels that were not won show in the report but leave the exit status at 0.
    return 0;
}
