/*
 * Plays the hint panel once: fade in, hold, fade out. The controller's new-game and next-level
 * events lead to handleLevel, which does no more than put a request in the overlay queue. When the
 * queue grants the turn it calls begin, which sets the seen flag and starts the show routine.
 * _showing is what the queue reads to learn whether the hint is still up, so the routine clears it
 * before pumping the queue.
 */
#include "game/ui/save_hint.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/render/material.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/core/flag_ship.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/themes/color_palette.h"
#include "game/themes/player_options.h"
#include "game/themes/shape_cue.h"
#include "platform/overlay_queue.h"

namespace {
constexpr float kFadeTime = 0.3f;
}

void Velmora_SaveHint::awake() {
    if (hint) hint->gameObject().setActive(false);
}

void Velmora_SaveHint::start() {
    _controller = Velmora_GameController::instance;
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.add(this, &Velmora_SaveHint::handleLevel);
        c->onNextLevel.add(this, &Velmora_SaveHint::handleLevel);
    }
}

void Velmora_SaveHint::onDestroy() {
    if (OverlayQueue* q = OverlayQueue::existing()) q->cancel(OverlayQueue::Kind::Hint);
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.remove(this, &Velmora_SaveHint::handleLevel);
        c->onNextLevel.remove(this, &Velmora_SaveHint::handleLevel);
    }
}

void Velmora_SaveHint::handleLevel(Velmora_Level* level) {
    // The flag is written in begin, not here, so a hint that never got its turn is asked for again
    // at the next level with Save objects.
    if (!hint || !level || level->totalSaves() == 0 || Velmora_FlagShip::GetFlag(SeenKey)) return;
    // Its turn comes when no card is up, so nothing ever covers it.
    engine::Ref<Velmora_SaveHint> self = this;
    // Both callbacks hold a Ref instead of a bare this, because the turn may come after the
    // component is gone. The first returns false when there is nothing left to put up.
    OverlayQueue::current().request(
        OverlayQueue::Kind::Hint,
        [self] {
            Velmora_SaveHint* h = self.get();
            if (!h || !h->hint) return false;
            h->begin();
            return true;
        },
        [self] { return self && self->showing(); });
}

void Velmora_SaveHint::begin() {
    // Seen as soon as shown: a player who leaves mid-way has read it.
    Velmora_FlagShip::SetFlag(SeenKey);
    engine::Trace::emit("ui", "hint.save");
    // An earlier run is stopped first, or two routines would write the same alpha.
    _routine.stop();
    _showing = true;
    _routine = startRoutine(show());
}

void Velmora_SaveHint::paintSwatch() {
    const Velmroa_ColorPalette* palette = Velmroa_ColorPalette::Instance;
    const auto material = palette ? palette->GetMaterial(Velmora_ObjectColor::SaveColor) : nullptr;
    if (!swatch || !material) return;
    const engine::Color col = material->color();
    swatch->setColor({col.r, col.g, col.b, 1});
    // The same colour-free band as the objects wear, while they wear it.
    swatch->texture = Velmora_PlayerOptions::shapeCue() ? Velmora_ShapeCue::band() : nullptr;
    // Weighted brightness picks the cross colour: white gives 1.0 and gets the dark cross, while
    // pure red gives 0.299 and pure green 0.587, both under 0.6, and get the white one.
    const float luma = 0.299f * col.r + 0.587f * col.g + 0.114f * col.b;
    if (cross)
        cross->setColor(luma > 0.6f ? engine::Color{0.17f, 0.18f, 0.26f, 1}
                                    : engine::Color{1, 1, 1, 1});
}

engine::Routine Velmora_SaveHint::show() {
    paintSwatch();
    _showing = true;
    hint->gameObject().setActive(true);
    // The loop leaves as soon as t reaches 0.3, so its last step is below full: frames of 0.1 s
    // give about 0, 0.33 and 0.67. The assignment after it supplies the exact 1.
    for (float t = 0; t < kFadeTime; t += engine::Time::deltaTime()) {
        hint->alpha = std::clamp(t / kFadeTime, 0.0f, 1.0f);
        co_await engine::nextFrame();
    }
    hint->alpha = 1;
    co_await engine::seconds(ShowTime);
    for (float t = 0; t < kFadeTime; t += engine::Time::deltaTime()) {
        hint->alpha = 1 - std::clamp(t / kFadeTime, 0.0f, 1.0f);
        co_await engine::nextFrame();
    }
    hint->gameObject().setActive(false);
    // Must come before the pump, since the queue's check on this hint goes through showing().
    _showing = false;
    if (OverlayQueue* q = OverlayQueue::existing()) q->pump();  // the next screen's turn
}
