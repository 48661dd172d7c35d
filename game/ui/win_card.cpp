#include "game/ui/win_card.h"

#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/core/brick.h"
#include "game/core/game_controller.h"
#include "game/core/prefs_manager.h"

int Velmora_WinCard::starsFor(bool continued, bool saveTouched) {
    return 3 - (continued ? 1 : 0) - (saveTouched ? 1 : 0);
}

const char* Velmora_WinCard::titleFor(int stars) {
    switch (stars) {
        case 3:
            return "PERFECT!";
        case 2:
            return "GREAT!";
        default:
            return "CLEARED!";
    }
}

void Velmora_WinCard::start() {
    auto* g = Velmora_GameController::instance.get();
    if (!g) return;
    g->onNewGame.add(this, &Velmora_WinCard::handleNewGame);
    g->onGameOver.add(this, &Velmora_WinCard::handleGameOver);
    g->onGameWin.add(this, &Velmora_WinCard::handleGameWin);
    _subscribed = true;
}

void Velmora_WinCard::onDestroy() {
    if (auto* g = Velmora_GameController::instance.get(); g && _subscribed) {
        g->onNewGame.remove(this, &Velmora_WinCard::handleNewGame);
        g->onGameOver.remove(this, &Velmora_WinCard::handleGameOver);
        g->onGameWin.remove(this, &Velmora_WinCard::handleGameWin);
    }
}

void Velmora_WinCard::handleNewGame(Velmora_Level*) {
    // The chain being played, as the progress bar's first badge shows it; the win stores the
    // next one before the card opens.
    // A stored level at the top of the int range stays there (the store holds coins and levels
    // within it): the card shows that level, never one past the range.
    const int stored = Velmora_PrefsManager::GetLevel();
    _levelNumber = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
    _continued = false;
}

void Velmora_WinCard::handleGameOver() {
    _continued = true;  // the chain can only be won now after a paid continue
}

// A Save object the hole took hold of stops being kinematic for good, whether it fell or not.
bool Velmora_WinCard::saveTouched() const {
    for (auto* brick : scene().findObjectsOfType<Velmora_Brick>()) {
        if (brick->type != Velmora_ObjectType::Save) continue;
        const auto* body = brick->gameObject().getComponent<engine::Rigidbody>();
        if (body && !body->isKinematic()) return true;
    }
    return false;
}

void Velmora_WinCard::handleGameWin() {
    const int n = starsFor(_continued, saveTouched());
    for (int i = 0; i < int(stars.size()); ++i)
        if (engine::Image* star = stars[std::size_t(i)].get())
            star->setColor(i < n ? earned : missed);
    if (title) title->text = titleFor(n);
    if (level) level->text = "LEVEL " + std::to_string(_levelNumber);
}
