/*
 * Turns the release of Escape into a call of whatever action is bound at that moment, and traces
 * the press even when none is.
 */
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
    engine::Trace::emit("ui", "back", {{"action", static_cast<bool>(onBackClicked)}});
    if (onBackClicked) onBackClicked();
}

void Velmora_BackButtonController::setDefaultAction() {
    // Deliberately empty: the last close action stays bound (see the header).
}
