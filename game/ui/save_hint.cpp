#include "game/ui/save_hint.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/ui/canvas_group.h"
#include "game/core/flag_ship.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"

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
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.remove(this, &Velmora_SaveHint::handleLevel);
        c->onNextLevel.remove(this, &Velmora_SaveHint::handleLevel);
    }
}

void Velmora_SaveHint::handleLevel(Velmora_Level* level) {
    if (!hint || !level || level->totalSaves() == 0 || Velmora_FlagShip::GetFlag(SeenKey)) return;
    // Seen as soon as shown: a player who leaves mid-way has read it.
    Velmora_FlagShip::SetFlag(SeenKey);
    engine::Trace::emit("ui", "hint.save");
    _routine.stop();
    _routine = startRoutine(show());
}

engine::Routine Velmora_SaveHint::show() {
    _showing = true;
    hint->gameObject().setActive(true);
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
    _showing = false;
}
