#include "game/ui/back_button_controller.h"

#include "engine/core/input.h"
#include "engine/core/trace.h"

void Velmora_BackButtonController::awake() {
    instance = this;
}

void Velmora_BackButtonController::onDestroy() {
    // A newer controller may have taken the slot in its awake; it must stay registered.
    if (instance == this) instance = nullptr;
}

void Velmora_BackButtonController::lateUpdate() {
    if (engine::Input::keyUp(engine::Key::Escape)) backClicked();
}

void Velmora_BackButtonController::backClicked() {
    // A copy: the action may open or close a card, which rebinds the key.
    const OnBackClicked action = onBackClicked ? onBackClicked : defaultAction;
    engine::Trace::emit("ui", "back", {{"action", static_cast<bool>(action)}});
    if (action) action();
}

void Velmora_BackButtonController::setDefaultAction() {
    // A closed card's close is not run again: a later back press is the scene's again.
    onBackClicked = nullptr;
}
