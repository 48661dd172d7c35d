// The shared popup: open and close timing, the dimmed area and the back key, and what happens
// to the content afterwards.
#include "game/motion/popup_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/motion/color_manager.h"
#include "game/motion/moves.h"
#include "game/themes/player_options.h"
#include "game/ui/back_button_controller.h"
#include "tests/engine/engine_context.h"

namespace {

// The fixture assembles a popup by hand: a root with a dimmed image and a holder under it, a back
// key controller, and two inactive contents to show. SetUp supplies the tween host and the colour
// manager. A test then opens a content, lets time pass through ctx, and reads the result from
// active flags, parents, scale and alpha.
class PopupTest : public ::testing::Test {
protected:
    // Stays the first member, because the initialisers below create their objects in its scene and
    // members are built in order of declaration.
    testutil::EngineContext ctx;
    engine::GameObject* root = ctx.scene().createObject("popup");
    Velmora_PopupController* popup = root->addComponent<Velmora_PopupController>();
    Velmora_BackButtonController* back =
        ctx.scene().createObject("back")->addComponent<Velmora_BackButtonController>();
    engine::GameObject* content = ctx.scene().createObject("content");
    engine::GameObject* other = ctx.scene().createObject("other");
    int closedCalls = 0;

    void SetUp() override {
        ctx.scene().createObject("moves")->addComponent<Velmora_Moves>();
        ctx.scene().createObject("colors")->addComponent<Velmora_ColorManager>();
        auto* fade =
            ctx.scene().createObject("fade", &root->transform())->addComponent<engine::Image>();
        // Starts clear and deaf to touches, so a test that finds it dimmed or catching touches
        // knows that popIn did it.
        fade->setColor({0, 0, 0, 0});
        fade->raycastTarget = false;
        popup->fade = fade;
        popup->holder = ctx.scene().createObject("holder", &root->transform());
        content->setActive(false);
        other->setActive(false);
    }
    bool inHolder(engine::GameObject* obj) const {
        return obj->transform().parent() == &popup->holder->transform();
    }
    // The callback is set after setPopup because setPopup empties onClosed; the other way round
    // closedCalls would stay 0.
    void open(engine::GameObject* obj) {
        popup->setPopup(obj);
        popup->onClosed = [this] { ++closedCalls; };
        popup->popIn();
    }
};

TEST_F(PopupTest, PopInShowsTheContentScaledUpOverTheDimmedScreen) {
    open(content);
    EXPECT_TRUE(content->activeSelf());
    EXPECT_TRUE(inHolder(content));
    EXPECT_TRUE(popup->fade->raycastTarget) << "the dimmed area catches touches while open";
    EXPECT_EQ(popup->holder->transform().localScale(), engine::Vec3(0));
    ctx.simulate(0.1);
    EXPECT_GT(popup->holder->transform().localScale().x, 0.5f);
    // With the 0.1 s above this makes 0.25 s, by which time the scale has come back from its
    // overshoot to exactly 1.
    ctx.simulate(0.15);
    EXPECT_FLOAT_EQ(popup->holder->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(popup->fade->color().a, Velmora_PopupController::maxAlpha);
}

TEST_F(PopupTest, WithReducedMotionThePopupStandsAtFullSizeAndFadesInAndOut) {
    // Stored before the popup opens, so the whole opening runs with the option on.
    engine::Prefs::setInt(Velmora_PlayerOptions::ReduceMotionKey, 1);
    open(content);
    ctx.frame();
    const auto* group = popup->holder->getComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // The scale is read before every frame, not just at the end, so a single scaled frame would
    // fail. The frame above and these twelve are also enough for the fade to reach full alpha.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(popup->holder->transform().localScale(), engine::Vec3(1)) << "never scales";
        ctx.frame();
    }
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    popup->popOut();
    // Lands in the middle of the fade. The wide bounds, 0.1 to 0.9, catch a close that jumps or
    // has not begun without tying the test to the exact curve.
    ctx.simulate(0.08);
    EXPECT_EQ(popup->holder->transform().localScale(), engine::Vec3(1));
    EXPECT_LT(group->alpha, 0.9f);
    EXPECT_GT(group->alpha, 0.1f) << "fading out";
    ctx.simulate(0.2);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_FALSE(inHolder(content));
}

TEST_F(PopupTest, TapOnTheDimmedAreaClosesThenCallsOnClosedAndDetachesTheContent) {
    open(content);
    ctx.simulate(0.3);
    popup->onFadeClicked();
    // Read before another frame runs: the callback and the release of touches belong to the start
    // of the close, while the content and the alpha are checked once the animation has had its
    // time.
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(popup->fade->raycastTarget);
    ctx.simulate(0.3);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_FALSE(inHolder(content));
    // A null parent puts the content at the scene's root; the check above alone would also pass if
    // it had moved under some other object.
    EXPECT_EQ(content->transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(popup->fade->color().a, 0.0f);
    EXPECT_FLOAT_EQ(popup->holder->transform().localScale().x, 0.0f);
}

TEST_F(PopupTest, ModalPopupIgnoresTheDimmedAreaAndTheBackKey) {
    int fallbacks = 0;
    back->defaultAction = [&] { ++fallbacks; };
    popup->setPopup(content);
    // Has to follow setPopup, which turns fadeClosable back on.
    popup->fadeClosable = false;
    popup->popIn();
    ctx.simulate(0.3);
    popup->onFadeClicked();
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.3);
    EXPECT_TRUE(content->activeSelf());
    EXPECT_TRUE(inHolder(content));
    EXPECT_EQ(fallbacks, 0) << "the card takes the back press even though it does nothing on it";
}

// A modal card with a close control (the settings card, the shop) keeps its dimmed area inert
// but closes on back, through its own close.
TEST_F(PopupTest, AModalCardWithACloseControlClosesOnBackThroughIt) {
    int closes = 0;
    popup->setPopup(content);
    popup->fadeClosable = false;
    // As the test above shows, back closes nothing on a modal card by itself, so the close comes
    // from the popOut in this action. An action without it would leave the card open.
    popup->closeAction = [&] {
        ++closes;
        popup->popOut();
    };
    popup->onClosed = [this] { ++closedCalls; };
    popup->popIn();
    ctx.simulate(0.3);
    popup->onFadeClicked();
    ctx.simulate(0.3);
    EXPECT_TRUE(content->activeSelf()) << "the dimmed area does not close it";
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.3);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(content->activeSelf());
}

// Game time standing still (the pause card) does not hold a card half open.
TEST_F(PopupTest, ACardOpensAndClosesWhileGameTimeStandsStill) {
    // At scale 0 a tween on game time would never advance, and the holder would stay at scale 0.
    engine::Time::setTimeScale(0);
    open(content);
    ctx.simulate(0.3);
    EXPECT_FLOAT_EQ(popup->holder->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(popup->fade->color().a, Velmora_PopupController::maxAlpha);
    popup->popOut();
    ctx.simulate(0.3);
    EXPECT_FALSE(content->activeSelf());
    // The time scale is static state rather than part of the popup, so the test puts it back
    // itself.
    engine::Time::setTimeScale(1);
}

TEST_F(PopupTest, SetPopupResetsClosableAndOnClosed) {
    // Both get values other than the expected ones first; otherwise the checks would pass even if
    // setPopup left them alone.
    popup->fadeClosable = false;
    popup->onClosed = [] {};
    popup->setPopup(content);
    EXPECT_TRUE(popup->fadeClosable);
    EXPECT_FALSE(popup->onClosed);
}

// Every way out (the dimmed area, back, a flow that pops it out) is one close: onClosed runs
// once, and back goes to the scene's default action again.
TEST_F(PopupTest, EveryCloseCallsOnClosedOnceAndGivesBackToTheDefaultAction) {
    int fallbacks = 0;
    back->defaultAction = [&] { ++fallbacks; };
    // The three ways run one after another on the same popup, so each round also proves that it
    // opens properly after the previous close.
    const std::function<void()> ways[] = {
        [&] { popup->onFadeClicked(); },
        [&] { ctx.keyPressRelease(engine::Key::Escape); },
        [&] { popup->popOut(); },
    };
    for (const auto& close : ways) {
        closedCalls = 0;
        fallbacks = 0;
        open(content);
        ctx.simulate(0.3);
        close();
        ctx.simulate(0.3);
        EXPECT_FALSE(content->activeSelf());
        EXPECT_EQ(closedCalls, 1);
        popup->popOut();  // closing a closed popup again is no second close
        EXPECT_EQ(closedCalls, 1);
        ctx.keyPressRelease(engine::Key::Escape);
        ctx.simulate(0.1);
        EXPECT_EQ(fallbacks, 1) << "the next back press is the scene's";
        EXPECT_FALSE(content->activeSelf());
        EXPECT_FLOAT_EQ(popup->fade->color().a, 0.0f);
    }
}

TEST_F(PopupTest, OpeningAnotherContentWhileTheLastOneClosesKeepsTheNewOneOpen) {
    open(content);
    ctx.simulate(0.3);
    popup->popOut();
    // Only 0.05 s into the close, so its end is still to come when the new content opens. The 0.4
    // s that follow leave time for a leftover ending to hide or detach the new content, which must
    // not happen.
    ctx.simulate(0.05);
    open(other);
    ctx.simulate(0.4);
    EXPECT_TRUE(other->activeSelf());
    EXPECT_TRUE(inHolder(other));
    EXPECT_FLOAT_EQ(popup->holder->transform().localScale().x, 1.0f);
}

TEST(PopupEaseTest, OvershootsToAboutOnePointZeroFiveAndSettlesOnOne) {
    EXPECT_FLOAT_EQ(Velmora_PopupController::popInEase(0), 0.0f);
    EXPECT_NEAR(Velmora_PopupController::popInEase(1), 1.0f, 1e-6f);
    // Past 1 the card is briefly larger than its final size: a width of 200 would be drawn as
    // about 210. The tolerance is looser here because both numbers are rounded.
    EXPECT_NEAR(Velmora_PopupController::popInEase(0.8333f), 1.0515f, 1e-3f);
}

}  // namespace
