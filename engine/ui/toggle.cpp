/*
 * Keeps the graphic's active state equal to the on/off state, at start and at each change, and
 * updates it before listeners hear of the change.
 */
#include "engine/ui/toggle.h"

#include "engine/core/game_object.h"

namespace engine {

void Toggle::start() {
    Selectable::start();
    showGraphic();
}

void Toggle::showGraphic() {
    if (GameObject* g = graphic.get()) g->setActive(_isOn);
}

void Toggle::setIsOn(bool on, bool notify) {
    if (on == _isOn) return;
    _isOn = on;
    showGraphic();
    if (notify) onValueChanged.invoke(_isOn);
}

void Toggle::onPointerClick() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!_isOn);
}

}  // namespace engine
