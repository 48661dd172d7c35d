/*
 * Decides whether a widget may be used and recomputes its graphic's tint in every lateUpdate, so
 * changed flags need no notification.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

bool Selectable::isInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        // A disabled group is passed over. One that ignores its parents still applies its own flag
        // before ending the walk.
        if (auto* g = go.getComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
        // Checked after the group, so a group on the canvas object itself still counts.
        if (go.getComponent<Canvas>()) break;
    }
    return true;
}

Graphic* Selectable::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return getComponent<Graphic>();
}

void Selectable::start() {
    if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

void Selectable::lateUpdate() {
    Graphic* g = target();
    if (!g) return;
    // Disabled takes precedence over pressed.
    if (!isInteractable())
        g->setTint(disabledColor);
    else if (isPressedAndOver())
        g->setTint(pressedColor);
    else
        g->setTint(normalColor);
}

void Selectable::onDisable() {
    // Clears the press so that the widget does not look held when enabled again.
    _pressed = _over = false;
    if (Graphic* g = target()) g->setTint(normalColor);
}

}  // namespace engine
