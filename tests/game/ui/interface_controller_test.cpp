// The heads-up display's states: what shows before play, the slide and fades when play starts,
// and the three end popups with the continue countdown.
#include "game/ui/interface_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/game_fixture.h"
#include "game/motion/color_manager.h"
#include "game/motion/moves.h"
#include "game/motion/popup_controller.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "game/ui/clock.h"

namespace {

using engine::GameObject;

/// The interface controller with every reference it takes, in a scene of its own.
struct InterfaceRig {
    // Members are built in declaration order, so ctx has to stay above game, scene and hud, whose
    // initialisers all use its scene. Nothing is wired up by construction alone: ui stays null
    // until build() runs, which leaves a test room to set the mode and the store first.
    testutil::EngineContext ctx;
    FakeServices services;
    gametest::DormantGame game{ctx.scene()};
    engine::Scene& scene = ctx.scene();
    GameObject* hud = scene.createObject("hud");
    Velmora_InterfaceController* ui = nullptr;

    // The position matters here: the menu test reads the resulting y and the slide test the
    // resulting x, both measured against these starting values.
    GameObject* button(const char* name, engine::Vec2 at) {
        GameObject* b = scene.createObject(name, &hud->transform());
        b->addComponent<engine::RectTransform>()->anchoredPosition = at;
        return b;
    }
    GameObject* child(const char* name, bool active = true) {
        GameObject* o = scene.createObject(name, &hud->transform());
        o->setActive(active);
        return o;
    }
    /// The mode and the store are read here, as a scene load would.
    void build(bool shopActive = true) {
        // A Game scene with an empty builder gives a requested reload a target without building a
        // real level.
        ctx.engine.scenes().add("Game", 1, [](engine::Scene&) {});
        // These helpers exist before the controller's host wakes. The tests later reach the clock
        // and the ad manager through their static instances.
        scene.createObject("moves")->addComponent<Velmora_Moves>();
        scene.createObject("colors")->addComponent<Velmora_ColorManager>();
        scene.createObject("clock")->addComponent<Velmora_Clock>();
        scene.createObject("ads")->addComponent<AdManager>();
        GameObject* host = scene.createObject("ui");
        host->setActive(false);  // wakes once every reference is set, as in a scene build
        ui = host->addComponent<Velmora_InterfaceController>();
        // The four buttons form a column at x 900, with slots 150 apart from -300 down to -750.
        // The expected positions in the tests are worked out from these numbers, so change them
        // together.
        ui->settingsButton = button("settings", {900, -300});
        ui->noAdButton = button("noAds", {900, -450});
        ui->shopButton = button("shop", {900, -600});
        ui->MoreGame = button("more", {900, -750});
        ui->skipButton = child("skip");
        ui->bonusWinText = child("bonusWinText");
        ui->bonusLostText = child("bonusLostText", false);
        ui->bonusWinButton = child("bonusWinButton");
        ui->bonusLostButton = child("bonusLostButton", false);
        ui->SettingPanel = child("settingsPanel", false);
        ui->ShopPanel = child("shopPanel", false);
        ui->swipeImage = child("hand")->addComponent<engine::Image>();
        ui->swipeText = child("swipeText")->addComponent<engine::Label>();
        ui->bonusImage = child("banner")->addComponent<engine::CanvasGroup>();
        ui->timerImg = child("ring")->addComponent<engine::Image>();
        ui->timerText = child("count")->addComponent<engine::Label>();
        ui->gameOverPopup = child("gameOver", false);
        ui->gameWinPopup = child("win", false);
        ui->bonusWinPopup = child("bonus", false);
        ui->noThanksText = child("noThanks", false);
        ui->Countdawon = child("countdown");
        ui->CountButton = child("continue");
        // Set while the host is still inactive, since the menu state is expected to reflect it as
        // soon as build() returns.
        ui->_shopActive = shopActive;
        host->setActive(true);
        ctx.frame();  // start: the subscriptions
    }
};

// An empty reference counts as off. activeSelf looks at the object's own flag only, so a hidden
// parent does not turn the result false.
bool on(const engine::Ref<GameObject>& o) {
    return o && o->activeSelf();
}
// Needs a set reference whose object has a RectTransform, as those made by button() do.
float x(const engine::Ref<GameObject>& o) {
    return o->getComponent<engine::RectTransform>()->anchoredPosition.x;
}

// The fixture does not call build() itself: each test does so after choosing its mode, and each
// gets a fresh rig.
class InterfaceTest : public ::testing::Test, protected InterfaceRig {};

// A plain TEST, because every row needs a rig of its own: the mode, the ads value and the shop
// flag have to be in place before build().
TEST(InterfaceMenuTest, MenuStateFollowsModeAdsAndShop) {
    struct Case {
        Velmora_GameMode mode;
        int ads;
        bool shopActive;
        bool banner, skip, shop, noAd;  // no-ads stays hidden while it is not on sale
        float moreGamesY;  // the last button moves up into any slot left empty above it
    };
    // The no-ads button is hidden in every row, which frees one slot and lifts the last button
    // from -750 to -600. Where the shop is hidden too, by its flag or by bonus mode, a second slot
    // is free and the button ends at -450.
    const Case cases[] = {
        {Velmora_GameMode::Normal, 1, true, false, true, true, false, -600},
        {Velmora_GameMode::Bonus, 1, true, true, false, false, false, -450},
        {Velmora_GameMode::Normal, 0, true, false, true, true, false, -600},
        {Velmora_GameMode::Normal, 1, false, false, true, false, false, -450},
        {Velmora_GameMode::Bonus, 0, true, true, false, false, false, -450},
    };
    for (const Case& c : cases) {
        // c is a reference into the array, so the pointer difference is the row's index.
        SCOPED_TRACE(&c - cases);
        InterfaceRig rig;
        Velmora_GameConfig::Mode = c.mode;
        engine::Prefs::setInt("ads", c.ads);
        rig.build(c.shopActive);
        auto* ui = rig.ui;
        EXPECT_EQ(ui->bonusImage->gameObject().activeSelf(), c.banner);
        EXPECT_EQ(on(ui->skipButton), c.skip);
        EXPECT_EQ(on(ui->shopButton), c.shop);
        EXPECT_EQ(on(ui->noAdButton), c.noAd);
        EXPECT_FLOAT_EQ(ui->MoreGame->getComponent<engine::RectTransform>()->anchoredPosition.y,
                        c.moreGamesY);
        // Settings holds the top slot, so no hidden button may move it.
        EXPECT_FLOAT_EQ(
            ui->settingsButton->getComponent<engine::RectTransform>()->anchoredPosition.y, -300);
    }
}

TEST_F(InterfaceTest, PlayStartSlidesTheMenuButtonsRightAndFadesHintAndBanner) {
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;  // the banner is visible only in bonus mode
    build();
    // Full opacity to begin with, so that the zeros checked below can only come from the fades.
    ui->swipeImage->setColor({1, 1, 1, 1});
    ui->swipeText->setColor({1, 1, 1, 1});
    ui->bonusImage->alpha = 1;
    game->onGameStarted.invoke();
    EXPECT_EQ(services.promo.closed, 1);
    ctx.simulate(0.15);
    // Caught in the middle of the slide: a position strictly between the two bounds shows that the
    // buttons glide rather than jump.
    EXPECT_GT(x(ui->settingsButton), 900);
    EXPECT_LT(x(ui->settingsButton), 1300);
    ctx.simulate(0.3);
    // Bonus mode hides the no-ads and shop buttons, yet they have to travel the same distance as
    // the visible ones.
    for (const auto& b : {ui->settingsButton, ui->noAdButton, ui->shopButton, ui->MoreGame})
        EXPECT_FLOAT_EQ(x(b), 900 + Velmora_InterfaceController::AnimDistance) << b->name;
    EXPECT_EQ(ui->swipeImage->color().a, 0.0f);
    EXPECT_EQ(ui->swipeText->color().a, 0.0f);
    EXPECT_EQ(ui->bonusImage->alpha, 0.0f);
    ui->hideButtons();  // each call slides on from where the buttons stand
    ctx.simulate(0.4);
    EXPECT_FLOAT_EQ(x(ui->MoreGame), 900 + 2 * Velmora_InterfaceController::AnimDistance);
}

TEST_F(InterfaceTest, WinPopupOpensInTheSameFrame) {
    build();
    game->onGameWin.invoke();
    // No frame runs between the event and this check, so the popup has to open inside the event's
    // own handler.
    EXPECT_TRUE(on(ui->gameWinPopup));
}

TEST_F(InterfaceTest, NormalLossOpensTheCountdownHalfASecondLaterAndOffersNoThanksAtTheEnd) {
    build();
    game->onGameOver.invoke();
    // The loop below steps one frame at a time to catch the moment of opening, and gives up after
    // a second so that a popup that never opens fails the assertion instead of hanging.
    const double lostAt = engine::Time::time();
    while (!on(ui->gameOverPopup) && engine::Time::time() < lostAt + 1) ctx.frame();
    ASSERT_TRUE(on(ui->gameOverPopup));
    // The tolerance is a frame and a half at 60 frames a second, 0.025 s, as the opening can only
    // be noticed at a frame's end.
    EXPECT_NEAR(engine::Time::time() - lostAt, 0.5, 1.5 / 60);
    EXPECT_TRUE(Velmora_Clock::Instance->routine.running());
    const double openedAt = engine::Time::time();
    // The fill is 1 - at / 5 and the label the whole part of 5 - at: at 1.5 s that gives 0.7 and
    // "3". The probes sit at half seconds, where being a frame early or late cannot change the
    // label.
    struct Probe {
        double at;
        const char* label;
        float fill;
    };
    // The label counts whole seconds left, 4 in the first second and 0 in the last; the ring
    // empties linearly over the 5 s.
    for (const Probe p : {Probe{0.5, "4", 0.9f}, Probe{1.5, "3", 0.7f}, Probe{2.5, "2", 0.5f},
                          Probe{4.5, "0", 0.1f}}) {
        SCOPED_TRACE(p.at);
        // Simulates only what is left until the probe's time, counted from the opening, so
        // rounding to frames does not add up from probe to probe.
        ctx.simulate(openedAt + p.at - engine::Time::time());
        EXPECT_EQ(ui->timerText->text, p.label);
        EXPECT_NEAR(ui->timerImg->fillAmount, p.fill, 0.01f);
        EXPECT_TRUE(on(ui->CountButton));
        EXPECT_TRUE(on(ui->Countdawon));
        EXPECT_FALSE(on(ui->noThanksText));
    }
    // Just past the end, where the continue button and the countdown give way to no thanks.
    ctx.simulate(openedAt + 5.1 - engine::Time::time());
    EXPECT_EQ(ui->timerText->text, "0");
    EXPECT_EQ(ui->timerImg->fillAmount, 0.0f);
    EXPECT_FALSE(on(ui->CountButton));
    EXPECT_FALSE(on(ui->Countdawon));
    EXPECT_TRUE(on(ui->noThanksText));
}

TEST_F(InterfaceTest, BonusLossOpensTheBonusPopupWithoutACountdown) {
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    build();
    game->onGameOver.invoke();
    // Longer than the half second a normal loss waits, so a countdown popup opened by mistake
    // would be visible by now.
    ctx.simulate(0.6);
    EXPECT_TRUE(on(ui->bonusWinPopup));
    EXPECT_FALSE(on(ui->gameOverPopup));
    EXPECT_FALSE(Velmora_Clock::Instance->routine.running());
    EXPECT_TRUE(on(ui->bonusLostText));
    EXPECT_FALSE(on(ui->bonusWinText));
}

TEST_F(InterfaceTest, BonusPopupTextsAndButtonsWithAndWithoutARetryUsed) {
    struct Case {
        // The stored "Reward" value; 1 stands for a retry already used. In the last row the lost
        // text therefore appears beside the win button, which was left as it was.
        int reward;
        bool timeUp;  // else lost
        bool winText, winButton, lostButton;
    };
    // The scene starts with the win button shown and the lost button hidden; after a retry the
    // buttons stay as they were and only the texts change.
    const Case cases[] = {
        {0, true, true, true, false},
        {0, false, false, false, true},
        {1, true, true, true, false},
        {1, false, false, true, false},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // All rows share one controller, so the buttons return to their starting state each time,
        // and the popup is closed so that its opening is this row's doing.
        ui->bonusWinButton->setActive(true);
        ui->bonusLostButton->setActive(false);
        ui->bonusWinPopup->setActive(false);
        Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
        engine::Prefs::setInt("Reward", c.reward);
        if (c.timeUp)
            game->onBonusEnd.invoke();
        else
            game->onGameOver.invoke();
        ctx.simulate(0.6);
        EXPECT_TRUE(on(ui->bonusWinPopup));
        EXPECT_EQ(on(ui->bonusWinText), c.winText);
        EXPECT_EQ(on(ui->bonusLostText), !c.winText);
        EXPECT_EQ(on(ui->bonusWinButton), c.winButton);
        EXPECT_EQ(on(ui->bonusLostButton), c.lostButton);
    }
}

TEST_F(InterfaceTest, NextReloadsTheGameAndAsksForAnInterstitialAndAPromotion) {
    build();
    ctx.frame();  // the front starts with its SDK adapter
    // With no minimum interval, the interstitial that Next() asks for cannot be held back by the
    // time since an earlier one.
    AdManager::instance->setInterval(0);
    ctx.frame();
    services.promo.requested = 0;  // the front's own at start-up
    ui->Next();
    // The load is only queued at this point; no frame has run to carry it out.
    EXPECT_TRUE(ctx.engine.scenes().pending());
    EXPECT_EQ(services.ads.interstitials, 1);
    EXPECT_EQ(services.promo.requested, 1);
}

TEST_F(InterfaceTest, TheMoreGamesButtonShowsAPromotionAtOnce) {
    build();
    ctx.frame();
    // Start-up may have requested a promotion already, so the count is compared with this value
    // and not with zero.
    const int scheduled = services.promo.requested;
    ui->ShowCrosspromo();
    EXPECT_EQ(services.promo.shownNow, 1) << "a tap is answered without the package's delay";
    EXPECT_EQ(services.promo.requested, scheduled);
}

TEST_F(InterfaceTest, SettingsOpenAsAModalPopupAndClose) {
    build();
    // The popup controller is created only after the interface controller has woken, so it has to
    // be found when the settings open.
    GameObject* popupRoot = scene.createObject("popup");
    auto* popup = popupRoot->addComponent<Velmora_PopupController>();
    popup->holder = scene.createObject("holder", &popupRoot->transform());
    ui->openSettings();
    EXPECT_EQ(popup->content(), ui->SettingPanel.get());
    // A tap on the backdrop must not dismiss the settings; closeSettings() is the way out tested
    // here.
    EXPECT_FALSE(popup->fadeClosable);
    EXPECT_TRUE(on(ui->SettingPanel));
    ctx.simulate(0.3);
    ui->closeSettings();
    // The panel is checked only after time for the closing animation.
    ctx.simulate(0.3);
    EXPECT_FALSE(on(ui->SettingPanel));
}

}  // namespace
