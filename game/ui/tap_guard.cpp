/*
 * Blocks a button's canvas group on enable, then fades it in by a routine that unblocks it at the
 * end; disabling stops the routine and leaves the group usable.
 */
#include "game/ui/tap_guard.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"

void Velmora_TapGuard::onEnable() {
    auto* group = getComponent<engine::CanvasGroup>();
    if (!group) group = gameObject().addComponent<engine::CanvasGroup>();
    _group = group;
    group->interactable = false;
    group->alpha = 0;
    _arming = startRoutine(arming());
}

void Velmora_TapGuard::onDisable() {
    _arming.stop();
    if (auto* group = _group.get()) {
        group->interactable = true;
        group->alpha = 1;
    }
}

engine::Routine Velmora_TapGuard::arming() {
    // Unscaled time keeps the fade running at time scale 0; 0.25 s in, alpha is 0.5.
    for (float t = 0; t < ArmSeconds; t += engine::Time::unscaledDeltaTime()) {
        if (!_group) co_return;
        _group->alpha = std::clamp(t / ArmSeconds, 0.0f, 1.0f);
        co_await engine::nextFrame();
    }
    if (!_group) co_return;
    _group->alpha = 1;
    _group->interactable = true;
}
