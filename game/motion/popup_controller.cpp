/*
 * Drives one shared popup through opening and closing. The four pop methods choose which object is
 * scaled and hand it to open or close, which set the dim, the motion and the back key together.
 * The dim fades in its own routine, while the content runs either a scale move or, with reduced
 * motion, a cross-fade. At the end of a close, removeContent hides and detaches the card. A caller
 * sets the card with setPopup first, since that call clears the callbacks.
 */
#include "game/motion/popup_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/common/transform_extentions.h"
#include "game/motion/move.h"
#include "game/motion/moves.h"
#include "game/themes/player_options.h"
#include "game/ui/back_button_controller.h"

namespace {
std::string nameOf(const engine::GameObject* obj) {
    return obj ? obj->name : std::string();
}
}  // namespace

void Velmora_PopupController::awake() {
    instance = this;
}

void Velmora_PopupController::onDestroy() {
    // A controller that woke later may hold the instance by now, and must keep it.
    if (instance == this) instance = nullptr;
}

float Velmora_PopupController::popInEase(float x) {
    // The divisor is the sine at x = 1, so the curve ends on exactly 1. At x = 0.5 it gives about
    // 0.85, and at x = 0.83 the sine peaks, giving about 1.05 before it falls back.
    return std::sin(x * 1.2f * std::numbers::pi_v<float> / 2) / 0.9510565f;
}

void Velmora_PopupController::setPopup(engine::GameObject* obj) {
    _content = obj;
    if (obj && holder) {
        obj->transform().setParent(&holder->transform(), false);
        Velmora_TransformExtentions::ResetTransform(obj);
    }
    fadeClosable = true;
    // Dropped without being called: a handler left from the previous card must not hear this one
    // close.
    onClosed = nullptr;
    closeAction = nullptr;
}

void Velmora_PopupController::setFadeCatchesTouches(bool on) {
    if (fade) fade->raycastTarget = on;
}

void Velmora_PopupController::fadeTo(float alpha) {
    // Two fades at once would both write the image's colour.
    _fadeRoutine.stop();
    if (fade) _fadeRoutine = startRoutine(fading(alpha));
}

engine::Routine Velmora_PopupController::fading(float alpha) {
    // A colour change of the dim from its colour now to `alpha`, beginning on the next frame, on
    // real time (see the header).
    co_await engine::nextFrame();
    if (!fade) co_return;
    // Starting from the present colour keeps a reversal smooth: reopened at alpha 0.28, the dim
    // runs from 0.28 to 0.7 and stands at 0.49 halfway.
    const engine::Color from = fade->color();
    engine::Color to = from;
    to.a = alpha;
    for (float t = 0; t <= animtime; t += engine::Time::unscaledDeltaTime()) {
        fade->setColor(engine::lerp(from, to, std::clamp(t / animtime, 0.0f, 1.0f)));
        co_await engine::nextFrame();
        if (!fade) co_return;
    }
    fade->setColor(to);
}

void Velmora_PopupController::scale(engine::GameObject* target, float to, bool closing) {
    // Both kinds of motion are stopped before anything new starts, because the end of a close acts
    // on whatever _content is by then.
    if (_scaleMove) _scaleMove->stop();
    _scaleMove.reset();
    _crossFade.stop();
    if (!target || !Velmora_Moves::instance) {
        // With nothing to animate, a close must still take the card away, so it does so at once.
        if (closing) removeContent();
        return;
    }
    if (Velmora_PlayerOptions::reduceMotion()) {
        _crossFade = startRoutine(crossFade(target, to, closing));
        return;
    }
    auto move = Velmora_Move::create(target);
    move->obj.endScale = engine::Vec3(to);
    move->animTime = animtime;
    move->unscaledTime = true;
    // Closing sets no curve, so the scale falls evenly to 0 without an overshoot.
    if (!closing) move->curveX = move->curveY = move->curveZ = &popInEase;
    if (closing) move->callback.add([this] { removeContent(); });
    _scaleMove = move;
    move->run();
}

engine::Routine Velmora_PopupController::crossFade(engine::GameObject* target, float to,
                                                   bool closing) {
    // Reduced motion: the popup stands at its full size and only its opacity changes.
    engine::Ref<engine::GameObject> ref = target;
    auto* group = target->getComponent<engine::CanvasGroup>();
    if (!group) group = target->addComponent<engine::CanvasGroup>();
    engine::Ref<engine::CanvasGroup> g = group;
    // popIn and popInLocal have just set the scale to 0, which would hide the fade.
    target->transform().setLocalScale(engine::Vec3(1));
    const float from = closing ? 1.0f : 0.0f, end = closing ? 0.0f : 1.0f;
    for (float t = 0; t < animtime; t += engine::Time::unscaledDeltaTime()) {
        if (!g) co_return;
        g->alpha = from + (end - from) * std::clamp(t / animtime, 0.0f, 1.0f);
        co_await engine::nextFrame();
    }
    // Opacity goes back to 1 even after a close, where the scale of 0 set next hides the object
    // instead. A later opening by scale then does not meet a transparent group. No frame passes
    // between the two writes.
    if (g) g->alpha = 1;
    if (ref) ref->transform().setLocalScale(engine::Vec3(to));
    if (closing) removeContent();
}

// The choice is made when the popup opens: changing fadeClosable afterwards alters taps on the dim
// but not the back key. closeAction, by contrast, is looked up again in dismiss.
void Velmora_PopupController::bindBackKey() {
    auto* back = Velmora_BackButtonController::instance.get();
    if (!back) return;
    // A card with a close control closes on back; a modal card without one ignores it.
    if (fadeClosable || closeAction)
        back->onBackClicked = [self = engine::Ref<Velmora_PopupController>(this)] {
            if (self) self->dismiss();
        };
    else
        back->onBackClicked = [] {};  // taken by the card, which does nothing on it
}

void Velmora_PopupController::dismiss() {
    // The action has to call popOut or popOutLocal itself; nothing here closes the card after it.
    if (closeAction)
        closeAction();  // the card's own close, which pops it out
    else
        popOut();
}

void Velmora_PopupController::popIn() {
    if (_content) _content->setActive(true);
    if (holder) holder->transform().setLocalScale(engine::Vec3(0));
    open(holder.get());
}

void Velmora_PopupController::popOut() {
    close(holder.get());
}

void Velmora_PopupController::popInLocal() {
    if (fade) fade->transform().setAsLastSibling();
    if (_content) {
        _content->setActive(true);
        _content->transform().setLocalScale(engine::Vec3(0));
    }
    if (holder) {
        // popOut leaves the holder at scale 0, and content scaled inside it would stay invisible.
        holder->transform().setLocalScale(engine::Vec3(1));
        holder->setActive(true);
    }
    if (fade) fade->gameObject().setActive(true);
    open(_content.get());
}

void Velmora_PopupController::popOutLocal() {
    close(_content.get());
}

void Velmora_PopupController::open(engine::GameObject* scaled) {
    setFadeCatchesTouches(true);
    fadeTo(maxAlpha);
    scale(scaled, 1, false);
    bindBackKey();
    engine::Trace::emit("ui", "popup.open", {{"popup", nameOf(_content.get())}});
}

void Velmora_PopupController::close(engine::GameObject* scaled) {
    if (auto* back = Velmora_BackButtonController::instance.get()) back->setDefaultAction();
    if (fade) fade->gameObject().setActive(true);
    if (holder) holder->setActive(true);
    // Touches are released as the close begins, so the dim does not block what lies beneath while
    // it fades out.
    setFadeCatchesTouches(false);
    engine::Trace::emit("ui", "popup.close", {{"popup", nameOf(_content.get())}});
    fadeTo(0);
    scale(scaled, 0, true);
    // The one place a close is heard, so that every way out restores what the opener changed
    // (the hole's input) in the same way; once per opening.
    if (auto closed = std::exchange(onClosed, nullptr)) closed();
}

// Ends a close, from the move's callback, the cross-fade or directly from scale. _content still
// refers to the card afterwards, until setPopup replaces it.
void Velmora_PopupController::removeContent() {
    _scaleMove.reset();
    if (!_content) return;
    _content->setActive(false);
    _content->transform().setParent(nullptr, true);
}

void Velmora_PopupController::onFadeClicked() {
    if (fadeClosable) dismiss();
}
