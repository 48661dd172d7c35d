#pragma once
/// The heads-up display of the game scene and its end popups. Before play: the menu buttons, the
/// swipe hint and (bonus mode) the bonus banner; when play starts the buttons slide away and the
/// hint and banner fade. Then the win popup, the game-over popup with its 5 s continue
/// countdown, and the bonus popup. Every reference is set by the scene.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class GameObject;
class Image;
class Label;
class CanvasGroup;
}  // namespace engine

class Velmora_InterfaceController : public engine::Component {
public:
    static inline engine::Single<Velmora_InterfaceController> Instance;
    /// How far (canvas units, to the right) a menu button slides when play starts.
    static constexpr float AnimDistance = 400;
    /// Whether ad-free play can be bought in this build. Until it can, the no-ads button stays
    /// hidden: a button that can only say "not sold" is a dead end.
    static constexpr bool NoAdsOnSale = false;

    engine::Ref<engine::GameObject> settingsButton, MoreGame, noAdButton, shopButton;
    engine::Ref<engine::GameObject> skipButton;
    engine::Ref<engine::GameObject> bonusWinText, bonusLostText, bonusWinButton, bonusLostButton;
    engine::Ref<engine::GameObject> SettingPanel, ShopPanel;
    engine::Ref<engine::Image> swipeImage;
    engine::Ref<engine::Label> swipeText;
    engine::Ref<engine::CanvasGroup> bonusImage;
    engine::Ref<engine::Image> timerImg;
    engine::Ref<engine::Label> timerText;
    engine::Ref<engine::GameObject> gameOverPopup, gameWinPopup, bonusWinPopup;
    engine::Ref<engine::GameObject> noThanksText;
    bool _shopActive = true;
    engine::Ref<engine::GameObject> Countdawon, CountButton;

    void hideButtons();
    /// The back key with no card of the shared popup up: an end card's safe button, else pause
    /// or resume.
    void backPressed();
    void openSettings();
    void closeSettings();

    // Bound to buttons.
    void Next();
    void openGameWin();
    void ShowInter();
    void ShowCrosspromo();
    void ONSerting();
    void ONShop();
    void enableSkip();
    void disableSkip();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    /// Closes the gaps that hidden menu buttons leave in the column.
    void packButtons();
    void handGameStarted();
    void handleGameWin();
    void handleGameOver();
    void handleGameContinued();
    void handlBonusEnd();
    void openGameOver();
    void openBonusEnd();
    void handleClockTick(float time);
    void slideButton(engine::GameObject* obj, engine::Vec2 dir);
    void fadeOut(engine::Image* img);
    void fadeOut(engine::Label* txt);
    void fadeOut(engine::CanvasGroup* grp);

    const float _totalTime = 5;
    bool _subscribed = false;
};
