#pragma once
// The real "Game" scene, headless, on levels written for the test into a private assets folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/platform.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/themes/color_palette.h"
#include "scenes/game_scene.h"

namespace coretest {

class GameContext {
public:
    engine::Engine engine;

    /// Headless, or on the platform given (a hidden window for the tests that look at pixels).
    explicit GameContext(std::unique_ptr<engine::Platform> platform = nullptr)
        : engine(platform ? std::move(platform) : std::make_unique<engine::HeadlessPlatform>(), engine::Engine::Options{}),
          _root(std::filesystem::temp_directory_path() / ("velmora-core-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_root / "Levels");
        _previousRoot = engine::Assets::root();
        engine::Assets::setRoot(_root.string());
        Velmora_GameConfig::LevelToOpen = 0;
        Velmora_GameConfig::BonusLevelToOpen = 0;
        Velmora_GameConfig::LevelIndex = 0;
        Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
        Velmora_GameConfig::CSV.clear();
        engine.scenes().add("Game", 1, scenes::buildGame);
    }
    ~GameContext() {
        engine::Assets::setRoot(_previousRoot);
        Velmora_GameConfig::CSV.clear();
        Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
        Velmora_GameConfig::LevelIndex = 0;
        std::filesystem::remove_all(_root);
    }

    void writeLevel(const std::string& name, const std::string& text) { writeFile(name + ".txt", text); }
    /// A file under Levels/ by its exact name.
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(_root / "Levels" / name) << text;
    }

    /// Loads the Game scene with this chain and runs its first frame (everything started).
    Velmora_GameController& play(const std::string& chain) {
        Velmora_GameConfig::CSV = chain;
        engine.scenes().loadNow(engine.scene(), "Game");
        engine.frame();
        return *Velmora_GameController::instance;
    }

    Velmora_GameController& controller() { return *Velmora_GameController::instance; }

private:
    std::filesystem::path _root;
    std::string _previousRoot;
};

}  // namespace coretest
