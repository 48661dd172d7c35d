#pragma once
// A game controller that is never started: its events are raised by the test, its instance is
// set by hand and cleared before the scene goes. LaunchState puts the static launch state back
// and forgets the singletons of earlier tests (an engine that ends runs no onDestroy, so their
// instances would point at freed components).
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/motion/color_manager.h"
#include "game/motion/moves.h"
#include "game/motion/popup_controller.h"
#include "game/ui/back_button_controller.h"
#include "game/ui/click_listener.h"
#include "game/ui/clock.h"
#include "game/ui/coin_master.h"
#include "game/ui/interface_controller.h"
#include "game/ui/progress_bar.h"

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
        Velmora_GameController::instance = nullptr;
        Velmora_InterfaceController::Instance = nullptr;
        Velmora_ClickListener::Instance = nullptr;
        Velmora_PopupController::instance = nullptr;
        Velmora_BackButtonController::instance = nullptr;
        Velmora_Clock::Instance = nullptr;
        Velmora_CoinMaster::Instance = nullptr;
        Velmora_ProgressBar::Instance = nullptr;
        Velmora_ColorManager::instance = nullptr;
        Velmora_Moves::instance = nullptr;
    }
};

class DormantGame {
public:
    explicit DormantGame(engine::Scene& scene) {
        engine::GameObject* obj = scene.createObject("dormant game");
        obj->setActive(false);
        scene.dontDestroyOnLoad(obj);  // tests reload scenes; the controller stays
        controller = obj->addComponent<Velmora_GameController>();
        Velmora_GameController::instance = controller;
    }
    ~DormantGame() {
        if (Velmora_GameController::instance == controller)
            Velmora_GameController::instance = nullptr;
    }
    DormantGame(const DormantGame&) = delete;
    DormantGame& operator=(const DormantGame&) = delete;
    Velmora_GameController* operator->() const { return controller; }
    Velmora_GameController* controller;
};

}  // namespace uitest
