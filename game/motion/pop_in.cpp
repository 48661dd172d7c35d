/*
 * Runs the opening motion of a popup each time its object is enabled and undoes it when disabled.
 * onEnable either starts a scale move or, with reduced motion, an opacity fade on the content; the
 * dim fades in both cases. The routines and the move write to shared scene objects, so onDisable
 * stops them first and then puts the final values back.
 */
#include "game/motion/pop_in.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/motion/burst.h"
#include "game/motion/move.h"
#include "game/motion/moves.h"
#include "game/motion/popup_controller.h"
#include "game/themes/player_options.h"

void Velmora_PopIn::awake() {
    // Read once, before a fade has written to the image, because fadeDim and onDisable both need
    // the full value.
    if (dim) _dimAlpha = dim->color().a;
}

void Velmora_PopIn::onEnable() {
    if (Velmora_PlayerOptions::reduceMotion()) {
        // Reduced motion: at full size, fading up with the dim; no confetti.
        if (content) {
            content->transform().setLocalScale(engine::Vec3(1));
            auto* group = content->getComponent<engine::CanvasGroup>();
            if (!group) group = content->addComponent<engine::CanvasGroup>();
            _group = group;
            _fadeContent = startRoutine(fadeContent());
        }
        if (dim) _fade = startRoutine(fadeDim(_dimAlpha));
        return;
    }
    if (content && Velmora_Moves::instance) {
        content->transform().setLocalScale(engine::Vec3(0));
        _scale = Velmora_Move::create(content.get());
        _scale->obj.endScale = engine::Vec3(1);
        _scale->animTime = Velmora_PopupController::animtime;
        _scale->unscaledTime = true;  // as the shared popup: the pause card opens on frozen time
        _scale->curveX = _scale->curveY = _scale->curveZ = &Velmora_PopupController::popInEase;
        _scale->run();
    }
    if (dim) _fade = startRoutine(fadeDim(_dimAlpha));
    if (burst) burst->play();
}

void Velmora_PopIn::onDisable() {
    // Hidden mid-way, the popup must open whole the next time, not from where it stopped.
    if (_scale) _scale->stop();
    _scale.reset();
    _fade.stop();
    _fadeContent.stop();
    // The group outlives a reduced-motion opening, so its alpha must be whole in case the next
    // opening scales instead.
    if (auto* g = _group.get()) g->alpha = 1;
    if (content) content->transform().setLocalScale(engine::Vec3(1));
    if (dim) {
        engine::Color c = dim->color();
        c.a = _dimAlpha;
        dim->setColor(c);
    }
}

engine::Routine Velmora_PopIn::fadeContent() {
    const float time = Velmora_PopupController::animtime;
    // Passes end once t reaches time, so the last one may fall short of full and the line after
    // the loop completes it.
    for (float t = 0; t < time; t += engine::Time::unscaledDeltaTime()) {
        if (!_group) co_return;
        _group->alpha = std::clamp(t / time, 0.0f, 1.0f);
        co_await engine::nextFrame();
    }
    if (_group) _group->alpha = 1;
}

engine::Routine Velmora_PopIn::fadeDim(float alpha) {
    const float time = Velmora_PopupController::animtime;
    for (float t = 0; t < time; t += engine::Time::unscaledDeltaTime()) {
        engine::Color c = dim->color();
        // With a full alpha of 0.6 and 0.05 s of 0.15 s gone, this gives 0.2.
        c.a = alpha * std::clamp(t / time, 0.0f, 1.0f);
        dim->setColor(c);
        co_await engine::nextFrame();
        // The image can be destroyed during the wait; onEnable checked it only before the start.
        if (!dim) co_return;
    }
    engine::Color c = dim->color();
    c.a = alpha;
    dim->setColor(c);
}
