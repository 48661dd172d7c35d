/*
 * Follows the game controller's events with one flag and lets the card open only while that flag
 * is set. Opening stores the current time scale and sets it to 0. Resuming, or destroying the
 * component while the scale is still stored, puts it back.
 */
#include "game/ui/pause_card.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "game/core/game_controller.h"
#include "game/ui/click_listener.h"
#include "game/ui/interface_controller.h"

void Velmora_PauseCard::awake() {
    Instance = this;
}

void Velmora_PauseCard::start() {
    _controller = Velmora_GameController::instance;
    if (Velmora_GameController* c = _controller.get()) {
        c->onGameStarted.add(this, &Velmora_PauseCard::playStarted);
        // A continue after a loss has to set the flag again, because onGameOver cleared it.
        c->onGameContinued.add(this, &Velmora_PauseCard::playStarted);
        c->onGameWin.add(this, &Velmora_PauseCard::playEnded);
        c->onGameOver.add(this, &Velmora_PauseCard::playEnded);
        c->onBonusEnd.add(this, &Velmora_PauseCard::playEnded);
    }
}

void Velmora_PauseCard::onDestroy() {
    if (Velmora_GameController* c = _controller.get()) {
        c->onGameStarted.remove(this, &Velmora_PauseCard::playStarted);
        c->onGameContinued.remove(this, &Velmora_PauseCard::playStarted);
        c->onGameWin.remove(this, &Velmora_PauseCard::playEnded);
        c->onGameOver.remove(this, &Velmora_PauseCard::playEnded);
        c->onBonusEnd.remove(this, &Velmora_PauseCard::playEnded);
    }
    // Game time is the process's: a card torn down with its scene leaves it running.
    if (_resumeScale) engine::Time::setTimeScale(*std::exchange(_resumeScale, std::nullopt));
    // Another card's awake() may have taken Instance already; that one must stay.
    if (Instance == this) Instance = nullptr;
}

void Velmora_PauseCard::playStarted() {
    _inPlay = true;
}

void Velmora_PauseCard::playEnded() {
    _inPlay = false;
}

bool Velmora_PauseCard::showing() const {
    return card && card->activeSelf();
}

bool Velmora_PauseCard::open() {
    if (!_inPlay || showing() || !card) return false;
    // Storing a scale of 0 would make resume() put back 0 and leave the game frozen.
    if (engine::Input::captured() || engine::Time::timeScale() == 0) return false;
    // Read before the scale is zeroed: a game running at 0.5 goes on at 0.5, not 1.
    _resumeScale = engine::Time::timeScale();
    engine::Time::setTimeScale(0);
    card->setActive(true);
    engine::Trace::emit("ui", "pause", {{"shown", true}});
    return true;
}

void Velmora_PauseCard::resume() {
    // With the card hidden this does nothing, so a repeated call cannot disturb the time scale.
    if (!showing()) return;
    card->setActive(false);
    if (_resumeScale) engine::Time::setTimeScale(*std::exchange(_resumeScale, std::nullopt));
    engine::Trace::emit("ui", "pause", {{"shown", false}});
}

void Velmora_PauseCard::openSettings() {
    // The same card as the menu's settings button opens, over this one; closing it comes back.
    if (Velmora_InterfaceController* ui = Velmora_InterfaceController::Instance) ui->ONSerting();
    if (Velmora_ClickListener* clicks = Velmora_ClickListener::Instance)
        clicks->onSettingsClicked();
}
