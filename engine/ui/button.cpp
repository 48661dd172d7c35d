/*
 * Raises onClick only while the button is active, enabled and interactable.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::click() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

}  // namespace engine
