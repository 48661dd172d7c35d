#pragma once
// The game's test fixture: one call that puts every static launch value back (made before and
// after every test of this program), and on the engine's test context: the hole's scene in
// miniature, a game controller that never starts, and the real "Game" scene on levels written
// for the test.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/platform.h"
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/core/platform.h"
#include "tests/engine/engine_context.h"

namespace gametest {

/// Puts the state a process keeps across scenes back to what a fresh launch finds: the run's
/// configuration and counters, the theme and palette, the ad, rate-us and admin switches, the
/// static events (an engine that ends runs no onDestroy, so their handlers would be left over),
/// the stand-in outside services, the reference phone's screen and the shipped assets. The
/// singletons need nothing: they read as empty once their objects are gone. Every test of this
/// program starts and ends with it; call it inside a test only to start a second run afresh.
void resetLaunchState();

/// A platform of the shape the scene builds: markers at its edges, its level as a child.
struct PlatformParts {
    Velmora_Platform* platform = nullptr;
    Velmora_Level* level = nullptr;
};

/// The game scene in miniature for the hole, the camera and the cut-out: the tween host, a game
/// controller that only carries its events (no chain is built), and platforms built by hand.
class HoleContext : public testutil::EngineContext {
public:
    static constexpr int ScreenWidth = 1080;
    static constexpr int ScreenHeight = 2340;

    Velmora_GameController* controller = nullptr;

    explicit HoleContext(int screenWidth = ScreenWidth, int screenHeight = ScreenHeight);
    /// Destroys every object first (those that survive scene loads too), so that their
    /// onDestroy runs as in the game; the engine's own teardown runs no callbacks.
    ~HoleContext();

    static void setScreen(int width, int height);

    /// A platform centred at (0, 0, z), `halfWidth` to its right edge and `halfLength` to its far
    /// and near edges, with its level standing on it.
    PlatformParts platform(float z, float halfWidth = 1.28f, float halfLength = 2.4f);
};

/// A game controller that is never started: its events are raised by the test and its instance
/// is set by hand (it reads as empty again once the engine goes).
class DormantGame {
public:
    explicit DormantGame(engine::Scene& scene);
    DormantGame(const DormantGame&) = delete;
    DormantGame& operator=(const DormantGame&) = delete;
    Velmora_GameController* operator->() const { return controller; }
    /// Makes the chain one level whose last kill object has gone, so that continuing it wins;
    /// returns the number of wins raised since, kept up to date.
    const int& chainOfOneClearedLevel();

    Velmora_GameController* controller;

private:
    engine::Scene& _scene;
    int _wins = 0;
};

/// The real "Game" scene, headless (or on the platform given: a hidden window for the tests that
/// look at pixels), on levels written for the test into a private assets folder.
class GameContext : public testutil::EngineContext {
public:
    explicit GameContext(std::unique_ptr<engine::Platform> platform = nullptr);
    ~GameContext();

    void writeLevel(const std::string& name, const std::string& text) {
        writeFile(name + ".txt", text);
    }
    /// A file under Levels/ by its exact name.
    void writeFile(const std::string& name, const std::string& text);

    /// Loads the Game scene with this chain and runs its first frame (everything started).
    Velmora_GameController& play(const std::string& chain);
    Velmora_GameController& controller();

private:
    std::filesystem::path _root;
};

}  // namespace gametest
