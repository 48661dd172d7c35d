#pragma once
// A game controller that is never started: its events are raised by the test, its instance is
// set by hand and cleared before the scene goes. Also puts the static launch state back.
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/ui/coin_master.h"

namespace uitest {

struct LaunchState {
    LaunchState() { reset(); }
    ~LaunchState() { reset(); }
    static void reset() {
        Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
        Velmora_GameConfig::LevelIndex = 0;
        Velmora_GameConfig::LevelToOpen = 0;
        Velmora_GameConfig::BonusLevelToOpen = 0;
        Velmora_GameConfig::CSV.clear();
        Velmora_CoinMaster::LastCoins = 0;
        Velmora_GameController::count = 0;
    }
};

class DormantGame {
public:
    explicit DormantGame(engine::Scene& scene) {
        engine::GameObject* obj = scene.createObject("dormant game");
        obj->setActive(false);
        controller = obj->addComponent<Velmora_GameController>();
        Velmora_GameController::instance = controller;
    }
    ~DormantGame() {
        if (Velmora_GameController::instance == controller) Velmora_GameController::instance = nullptr;
    }
    DormantGame(const DormantGame&) = delete;
    DormantGame& operator=(const DormantGame&) = delete;
    Velmora_GameController* operator->() const { return controller; }
    Velmora_GameController* controller;
};

}  // namespace uitest
