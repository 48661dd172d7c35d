/*
 * Clicks the first button found under its object, refusing while the component is inactive or the
 * button not interactable.
 */
#include "game/ui/back_press.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"

bool Velmora_BackPress::press() {
    auto* button = gameObject().getComponentInChildren<engine::Button>();
    if (!isActiveAndEnabled() || !button || !button->isInteractable()) return false;
    button->click();
    return true;
}
