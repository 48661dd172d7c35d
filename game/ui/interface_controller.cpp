#include "game/ui/interface_controller.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/core/constants.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/prefs_manager.h"
#include "game/motion/color_lerp.h"
#include "game/motion/color_manager.h"
#include "game/motion/move.h"
#include "game/motion/moves.h"
#include "game/motion/popup_controller.h"
#include "game/services/ad_manager.h"
#include "game/sound/sound.h"
#include "game/ui/back_button_controller.h"
#include "game/ui/back_press.h"
#include "game/ui/click_listener.h"
#include "game/ui/clock.h"
#include "game/ui/pause_card.h"
#include "platform/promo/cross_promo_service.h"

namespace {

// A reference the scene left unset is skipped, so callers need no null check of their own.
void show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->setActive(on);
}

}  // namespace

void Velmora_InterfaceController::awake() {
    Instance = this;
    show(noAdButton, NoAdsOnSale && Velmora_PrefsManager::GetAdStatus());
}

void Velmora_InterfaceController::onDestroy() {
    // The controller may already be gone, or start() may have found none; in either case there is
    // nothing to remove. The list must mirror the one in start(), or a handler would stay
    // registered for a destroyed component.
    if (auto* g = Velmora_GameController::instance.get(); g && _subscribed) {
        g->onGameStarted.remove(this, &Velmora_InterfaceController::handGameStarted);
        g->onGameWin.remove(this, &Velmora_InterfaceController::handleGameWin);
        g->onGameOver.remove(this, &Velmora_InterfaceController::handleGameOver);
        g->onGameContinued.remove(this, &Velmora_InterfaceController::handleGameContinued);
        g->onBonusEnd.remove(this, &Velmora_InterfaceController::handlBonusEnd);
    }
    // Cleared only while it still points here, so that a successor which has already registered
    // itself is not wiped out.
    if (Instance == this) Instance = nullptr;
}

void Velmora_InterfaceController::start() {
    if (auto* g = Velmora_GameController::instance.get()) {
        g->onGameStarted.add(this, &Velmora_InterfaceController::handGameStarted);
        g->onGameWin.add(this, &Velmora_InterfaceController::handleGameWin);
        g->onGameOver.add(this, &Velmora_InterfaceController::handleGameOver);
        g->onGameContinued.add(this, &Velmora_InterfaceController::handleGameContinued);
        g->onBonusEnd.add(this, &Velmora_InterfaceController::handlBonusEnd);
        _subscribed = true;
    } else {
        engine::Log::warning(
            "interface: no game controller to listen to; the popups will not open");
    }
    if (auto* back = Velmora_BackButtonController::instance.get())
        back->defaultAction = [self = engine::Ref<Velmora_InterfaceController>(this)] {
            if (self) self->backPressed();
        };
    if (!bonusMode() && bonusImage) bonusImage->gameObject().setActive(false);
    show(skipButton, !bonusMode());
    show(shopButton, _shopActive && !bonusMode());
    packButtons();
}

void Velmora_InterfaceController::packButtons() {
    // The column's slots, top to bottom, as the scene placed them; the visible buttons fill the
    // top ones in order, so a hidden button (the shop in a bonus chain) leaves no hole.
    std::vector<engine::RectTransform*> column, shown;
    // The order of this list is the order in which visible buttons take the slots from the top. A
    // button that is unset or has no rectangle adds neither a slot nor an entry.
    for (auto* button : {settingsButton.get(), noAdButton.get(), shopButton.get(), MoreGame.get()})
        if (auto* rect = button ? button->getComponent<engine::RectTransform>() : nullptr) {
            column.push_back(rect);
            if (button->activeSelf()) shown.push_back(rect);
        }
    // Slots are read from the current positions, so the buttons must still stand where the scene
    // placed them. After one packing a hidden button can share its height with a moved one, and a
    // second pass would collect that height twice.
    std::vector<float> slots;
    for (auto* rect : column) slots.push_back(rect->anchoredPosition.y);
    // Descending order puts the highest slot first. With slots 300, 200, 100 and 0 and the third
    // button hidden, the three visible ones get 300, 200 and 100, and 0 stays empty.
    std::sort(slots.begin(), slots.end(), std::greater<>());
    // Each shown button is also in the column, so there are at least as many slots as shown
    // buttons and the index stays in range.
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->anchoredPosition.y = slots[i];
}

void Velmora_InterfaceController::hideButtons() {
    const engine::Vec2 right{1, 0};
    // Inactive buttons are passed along too; slideButton() skips only the unset ones. The skip
    // button is not in the list and keeps its place.
    for (auto* button : {settingsButton.get(), noAdButton.get(), shopButton.get(), MoreGame.get()})
        slideButton(button, right);
    fadeOut(swipeText.get());
    fadeOut(swipeImage.get());
    fadeOut(bonusImage.get());
    CrossPromoService::current().closePromotion();
}

void Velmora_InterfaceController::slideButton(engine::GameObject* obj, engine::Vec2 dir) {
    // Without a moves host the button simply stays where it is.
    if (!obj || !Velmora_Moves::instance) return;
    // Interface objects are placed by their rectangle, so the slide moves the anchored position
    // by the same distance in canvas units.
    auto move = Velmora_Move::create(obj);
    move->VelmoraMoveType = Velmora_MoveType::ANCHORED;
    // With dir {1, 0} the end lies 400 canvas units to the right of the start at the same height,
    // so the packed column keeps its spacing while it leaves.
    move->VelmoraRect.endPosition = move->VelmoraRect.startPosition + dir * AnimDistance;
    move->animTime = Velmora_Constants::uiAnimTime;
    move->run();
}

void Velmora_InterfaceController::fadeOut(engine::Image* img) {
    if (!img || !Velmora_ColorManager::instance) return;
    Velmora_ColorLerp lerp(img);
    // Only the alpha gets a new target; the other channels of the end colour stay as the lerp set
    // them up.
    lerp.end.a = 0;
    lerp.animTime = Velmora_Constants::uiAnimTime;
    lerp.run();
}

void Velmora_InterfaceController::fadeOut(engine::Label* txt) {
    if (!txt || !Velmora_ColorManager::instance) return;
    Velmora_ColorLerp lerp(txt);
    lerp.end.a = 0;
    lerp.animTime = Velmora_Constants::uiAnimTime;
    lerp.run();
}

void Velmora_InterfaceController::fadeOut(engine::CanvasGroup* grp) {
    if (!grp || !Velmora_ColorManager::instance) return;
    // Uses the same duration as the image and label fades, so the hint and the banner go together.
    Velmora_ColorManager::instance->fadeCanvas(grp, 0, Velmora_Constants::uiAnimTime, 0);
}

void Velmora_InterfaceController::handGameStarted() {
    hideButtons();
}

void Velmora_InterfaceController::handleGameWin() {
    show(gameWinPopup, true);
}

void Velmora_InterfaceController::handleGameContinued() {
    if (gameOverPopup) gameOverPopup->setActive(false);
}

void Velmora_InterfaceController::handleGameOver() {
    // A missing key counts as 0. For any other stored value both buttons keep the state they
    // already have.
    if (engine::Prefs::getInt(Velmora_ClickListener::RewardKey, 0) == 0) {
        show(bonusWinButton, false);
        show(bonusLostButton, true);
    }
    // The bonus popup's texts are set in either mode, although openGameOver() opens that popup
    // only in bonus mode.
    show(bonusWinText, false);
    show(bonusLostText, true);
    if (Velmora_Moves::instance) {
        // The popup and its sound come half a second after the loss.
        Velmora_Moves::instance->executeWithDelay([this] { openGameOver(); }, 0.5f);
    } else {
        engine::Log::warning("interface: no moves host for the game-over delay; opening at once");
        openGameOver();
    }
}

void Velmora_InterfaceController::openGameOver() {
    Velmora_Sound::Fanfare(Velmora_SoundName::Lose);
    if (bonusMode()) {
        openBonusEnd();
        return;
    }
    show(gameOverPopup, true);
    // The clock reports back through handleClockTick(), which drives the number, the ring and the
    // final switch of buttons.
    if (Velmora_Clock::Instance)
        Velmora_Clock::Instance->startTimer(_totalTime, [this](float t) { handleClockTick(t); });
}

// `time` counts up from the start of the countdown. At 1.5 s of 5, `left` is 3.5, so the text
// shows 3 (the fraction is cut off) and the image is filled to 0.7. A late tick at 5.2 s gives
// -0.2, which shows as 0 and is clamped to an empty image.
void Velmora_InterfaceController::handleClockTick(float time) {
    const float left = _totalTime - time;
    if (timerText) timerText->text = std::to_string(static_cast<int>(left));
    if (timerImg) timerImg->fillAmount = std::clamp(left / _totalTime, 0.0f, 1.0f);
    // Compares with >= because a tick need not land exactly on the total. Running this again
    // changes nothing, as the calls set fixed states.
    if (time >= _totalTime) {
        show(CountButton, false);
        show(Countdawon, false);
        show(noThanksText, true);
    }
}

// The counterpart of handleGameOver() with the two buttons and texts swapped; it opens the popup
// at once, with no delay and no losing sound.
void Velmora_InterfaceController::handlBonusEnd() {
    if (engine::Prefs::getInt(Velmora_ClickListener::RewardKey, 0) == 0) {
        show(bonusLostButton, false);
        show(bonusWinButton, true);
    }
    show(bonusWinText, true);
    show(bonusLostText, false);
    openBonusEnd();
}

void Velmora_InterfaceController::openBonusEnd() {
    show(bonusWinPopup, true);
}

// Besides the reload that openGameWin() also does, this asks for an interstitial and a new
// promotion.
void Velmora_InterfaceController::Next() {
    engine::SceneManager::loadScene("Game");
    if (AdManager::instance) AdManager::instance->Inter();
    CrossPromoService::current().newPromotion();
}

void Velmora_InterfaceController::openGameWin() {
    engine::SceneManager::loadScene("Game");
}

void Velmora_InterfaceController::ShowInter() {
    if (AdManager::instance) AdManager::instance->Inter();
}

void Velmora_InterfaceController::ShowCrosspromo() {
    // Tapped by the player: the card answers at once (the package's delay is for its own showings).
    CrossPromoService::current().showPromotionNow();
}

// Activates the panel directly, whereas openSettings() hands it to the popup controller. The
// promotion card is closed so that it does not compete with the panel; ONShop() does the same.
void Velmora_InterfaceController::ONSerting() {
    show(SettingPanel, true);
    CrossPromoService::current().closePromotion();
}

void Velmora_InterfaceController::ONShop() {
    show(ShopPanel, true);
    CrossPromoService::current().closePromotion();
}

void Velmora_InterfaceController::enableSkip() {
    // In bonus mode this hides the button, so no caller can bring it up there.
    show(skipButton, !bonusMode());
}

void Velmora_InterfaceController::disableSkip() {
    show(skipButton, false);
}

void Velmora_InterfaceController::backPressed() {
    // The end cards have no close control. Back presses the button the scene marked on each, the
    // one that loses nothing: NEXT on the win card and on the bonus card (what was won is kept),
    // NO THANKS on the game-over card once the countdown is over. While the countdown runs both
    // choices cost something (a video, or the chain), so back does nothing.
    for (const auto* popup : {&gameWinPopup, &gameOverPopup, &bonusWinPopup}) {
        if (!*popup || !(*popup)->activeInHierarchy()) continue;
        for (auto* target : (*popup)->getComponentsInChildren<Velmora_BackPress>())
            if (target->press()) break;
        return;
    }
    // In play, back pauses; on the pause card it resumes.
    if (Velmora_PauseCard* pause = Velmora_PauseCard::Instance)
        pause->showing() ? pause->resume() : void(pause->open());
}

void Velmora_InterfaceController::openSettings() {
    auto* popup = Velmora_PopupController::instance.get();
    if (!popup) {
        engine::Log::warning("settings: no popup controller in the scene");
        return;
    }
    // The panel becomes the popup's content (which resets the popup's options), then the popup
    // is made modal: a tap on the dimmed area leaves it open. The back key closes it as its ✕
    // does, as it closes every card that has a close control.
    if (SettingPanel) popup->setPopup(SettingPanel.get());
    popup->fadeClosable = false;
    popup->closeAction = [self = engine::Ref<Velmora_InterfaceController>(this)] {
        if (self) self->closeSettings();
    };
    popup->popIn();
}

// Pops out whatever the popup controller currently holds, without checking that it is the settings
// panel.
void Velmora_InterfaceController::closeSettings() {
    if (auto* popup = Velmora_PopupController::instance.get()) popup->popOut();
}
