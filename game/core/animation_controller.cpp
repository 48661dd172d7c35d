/*
 * Keeps the level last signalled and, when another signal comes, opens the gate of the kept
 * level's platform before taking the new one. One handler serves both the new-game and the
 * next-level event of the game controller.
 */
#include "game/core/animation_controller.h"

#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/core/platform.h"

void Velmora_AnimationController::awake() {
    Instance = this;
}

void Velmora_AnimationController::start() {
    if (auto* gc = Velmora_GameController::instance.get()) {
        gc->onNewGame.add(this, &Velmora_AnimationController::handleNewGame);
        gc->onNextLevel.add(this, &Velmora_AnimationController::handleNewGame);
    }
}

void Velmora_AnimationController::onDestroy() {
    if (auto* gc = Velmora_GameController::instance.get()) {
        gc->onNewGame.remove(this, &Velmora_AnimationController::handleNewGame);
        gc->onNextLevel.remove(this, &Velmora_AnimationController::handleNewGame);
    }
    if (Instance == this) Instance = nullptr;
}

void Velmora_AnimationController::handleNewGame(Velmora_Level* level) {
    // Must run before velmoraLevel is replaced, or the wrong gate would open; while velmoraLevel
    // is still null no gate opens.
    if (velmoraLevel && velmoraLevel->velmoraPlatform) velmoraLevel->velmoraPlatform->openGate();
    velmoraLevel = level;
    onNewLevel.invoke(level);
}
