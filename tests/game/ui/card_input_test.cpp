// What a first-time player meets on the cards of the real Game scene, driven headless by taps,
// drags and the back key as the fixture's input timeline: every way a card closes gives the
// hole its input back; back closes every card with a close control, presses the end cards' safe
// button and pauses play; a late tap on CONTINUE never presses the NO THANKS that took its
// place; a bonus level's time-up card stops play behind it; touches on a card never reach the
// hole.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/brick.h"
#include "game/core/constants.h"
#include "game/game_fixture.h"
#include "game/hole/object_detector.h"
#include "game/hole/player_controller.h"
#include "game/motion/popup_controller.h"
#include "game/services/rate_us.h"
#include "game/ui/interface_controller.h"
#include "game/ui/pause_card.h"
#include "game/ui/tap_guard.h"

namespace {

// Two kill boxes far ahead of the hole and a save box beside them: nothing falls by itself.
constexpr const char* kLevel =
    "B,0.45@0.45@0.45,-1@0.225@3,0,0;B,0.45@0.45@0.45,1@0.225@3,0,0;"
    "B,0.45@0.45@0.45,0@0.225@3.5,0,1;";

class CardInputTest : public ::testing::Test {
public:  // the cases of a table reach the helpers
    gametest::GameContext game;
    int started = 0;

    Velmora_GameController& play(const std::string& chain = "a") {
        game.writeLevel("a", kLevel);
        auto& c = game.play(chain);
        c.onGameStarted.add([this] { ++started; });
        game.engine.simulate(0.2);
        return c;
    }
    Velmora_InterfaceController& ui() { return *Velmora_InterfaceController::Instance; }
    engine::GameObject* named(const std::string& name) {
        engine::GameObject* o = game.scene().find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // The pixel at the middle of a button's face.
    engine::Vec2 pixelOf(engine::GameObject* object) {
        engine::GameObject* face = object->transform().find("face")
                                       ? &object->transform().find("face")->gameObject()
                                       : object;
        auto* canvas = face->getComponentInParent<engine::Canvas>();
        const auto box = face->getComponent<engine::RectTransform>()->canvasBox();
        return canvas->canvasToScreenPoint(box.center());
    }
    void tapAt(engine::Vec2 pixel) {
        game.tap(pixel);
        game.engine.simulate(0.3);
    }
    void tap(const std::string& name) {
        engine::GameObject* o = named(name);
        ASSERT_NE(o, nullptr);
        const engine::Vec2 at = pixelOf(o);
        const engine::Selectable* handler = engine::UiEventSystem::handlerAt(game.scene(), at);
        ASSERT_NE(handler, nullptr) << name << " takes no press";
        EXPECT_TRUE(handler->gameObject().transform().parent() == &o->transform() ||
                    &handler->gameObject() == o)
            << "something covers " << name << ": " << handler->gameObject().name;
        tapAt(at);
    }
    void back() {
        game.keyPressRelease(engine::Key::Escape);
        game.engine.simulate(0.3);
    }
    // How far (world units) a drag up the screen from `from` moves the hole.
    float drag(engine::Vec2 from = {540, 600}) {
        engine::Transform* hole = Velmora_PlayerController::Instance->hole;
        const engine::Vec3 before = hole->position();
        game.press(from);
        for (int i = 1; i <= 20; ++i) game.move(from + engine::Vec2(0, 20.0f * float(i)));
        game.release(from + engine::Vec2(0, 400));
        game.engine.simulate(0.5);
        return glm::length(hole->position() - before);
    }
    bool settingsUp() {
        auto* popup = Velmora_PopupController::instance.get();
        return popup->content() == ui().SettingPanel.get() && ui().SettingPanel->activeSelf();
    }
    void fall(Velmora_Brick* brick) {
        game.controller().detector->onObjectTriggerEnter.invoke(&brick->gameObject());
        game.engine.frame();
    }
};

// The rate-us card opened from the settings card takes the hole's input while it is up; each way
// out gives it back: its ✕, the back key, a tap outside it, and the back key on the tell-us card
// that two stars lead to.
TEST_F(CardInputTest, EveryWayTheRateUsCardClosesGivesTheHoleItsInputBack) {
    const std::pair<const char*, std::function<void(CardInputTest&)>> ways[] = {
        {"its close button", [](CardInputTest& t) { t.tap("rate close"); }},
        {"the back key", [](CardInputTest& t) { t.back(); }},
        {"a tap outside",
         [](CardInputTest& t) {
             t.tapAt({540, 2280});
         }},
        {"back on the tell-us card",
         [](CardInputTest& t) {
             t.tap("star 2");
             t.tap("rate submit");
             t.game.engine.simulate(0.5);
             ASSERT_TRUE(t.named("tell us face")->activeInHierarchy());
             EXPECT_FALSE(Velmora_PlayerController::Instance->inputEnabled());
             t.back();
         }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        gametest::resetLaunchState();
        play();
        tap("settings");
        ASSERT_TRUE(settingsUp());
        tap("rate us");
        ASSERT_FALSE(Velmora_PlayerController::Instance->inputEnabled());
        close(*this);
        game.engine.simulate(0.5);
        EXPECT_FALSE(Velmora_RateUs::instance->rateUsPopup->activeSelf());
        EXPECT_TRUE(Velmora_PlayerController::Instance->inputEnabled());
        EXPECT_GT(drag(), 0.3f) << "the hole follows the finger again";
    }
}

TEST_F(CardInputTest, BackClosesTheSettingsCardAndTheShopAsTheirCloseButtonsDo) {
    play();
    tap("settings");
    ASSERT_TRUE(settingsUp());
    tapAt({540, 2280});
    EXPECT_TRUE(settingsUp()) << "a tap beside the settings card leaves it open";
    back();
    EXPECT_FALSE(ui().SettingPanel->activeSelf());
    tap("shop");
    ASSERT_TRUE(ui().ShopPanel->activeInHierarchy());
    back();
    EXPECT_FALSE(ui().ShopPanel->activeInHierarchy());
    back();  // nothing is up and play has not begun: back does nothing
    EXPECT_FALSE(Velmora_PauseCard::Instance->showing());
    EXPECT_EQ(started, 0);
}

// In play, back pauses: game time stands still, a drag on the card moves nothing, the settings
// card opens over it at its full size, and back closes that, then resumes.
TEST_F(CardInputTest, BackInPlayOpensThePauseCardThatHoldsGameTime) {
    auto& c = play();
    back();
    EXPECT_FALSE(Velmora_PauseCard::Instance->showing()) << "before play there is nothing to pause";
    fall(c.velmoraLevel->killBricks().front().get());  // play starts with the first swallow
    ASSERT_EQ(started, 1);
    back();
    Velmora_PauseCard& pause = *Velmora_PauseCard::Instance;
    ASSERT_TRUE(pause.showing());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_LT(drag(), 1e-4f) << "a drag on the pause card is the card's";
    EXPECT_EQ(started, 1) << "and starts nothing";
    tap("pause settings");
    ASSERT_TRUE(settingsUp());
    EXPECT_FLOAT_EQ(Velmora_PopupController::instance->holder->transform().localScale().x, 1.0f)
        << "the settings card opens while game time stands still";
    back();
    EXPECT_FALSE(ui().SettingPanel->activeSelf());
    EXPECT_TRUE(pause.showing()) << "closing settings goes back to the pause card";
    back();
    EXPECT_FALSE(pause.showing());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    back();
    ASSERT_TRUE(pause.showing());
    tap("resume");
    EXPECT_FALSE(pause.showing());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_GT(drag(), 0.3f);
    // Once the level is lost there is nothing to pause.
    fall(c.velmoraLevel->saveBricks().front().get());
    back();
    EXPECT_FALSE(pause.showing());
}

// The win card has no close control: back presses NEXT, which loses nothing. Touches on the
// card never reach the hole: a drag on it moves nothing and the press of NEXT starts no game.
TEST_F(CardInputTest, OnTheWinCardBackPressesNextAndTouchesNeverReachTheHole) {
    game.writeLevel("one", "B,0.45@0.45@0.45,0@0.225@3,0,0;");
    auto& c = game.play("one");
    c.onGameStarted.add([this] { ++started; });
    game.engine.frame();
    fall(c.velmoraLevel->killBricks().front().get());
    ASSERT_TRUE(ui().gameWinPopup->activeSelf());
    const int before = started;
    EXPECT_LT(drag(), 1e-4f) << "a drag on the win card moves nothing";
    EXPECT_EQ(started, before) << "a touch on a card starts no game";
    back();
    game.engine.frame();
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 1);
    EXPECT_FALSE(ui().gameWinPopup->activeSelf()) << "the next chain's scene";
}

// When the continue countdown ends NO THANKS takes CONTINUE's place under the finger: a tap a
// moment later, meant for CONTINUE, does nothing; once NO THANKS has faded in it takes taps and
// back presses it. Back does nothing while the countdown runs. The countdown counts 4 to 0.
TEST_F(CardInputTest, ALateTapOnContinuePressesNothingAndBackWaitsForNoThanks) {
    auto& c = play();
    fall(c.velmoraLevel->saveBricks().front().get());
    game.engine.simulate(0.6);
    ASSERT_TRUE(ui().gameOverPopup->activeSelf());
    const engine::Vec2 continuePixel = pixelOf(ui().CountButton.get());
    std::string counted;
    for (int i = 0; i < 5 * 60 && ui().CountButton->activeSelf(); ++i) {
        if (counted.empty() || counted.back() != ui().timerText->text.back())
            counted += ui().timerText->text;
        if (i == 60) back();
        game.engine.frame();
    }
    EXPECT_EQ(counted, "43210");
    EXPECT_TRUE(ui().gameOverPopup->activeSelf()) << "back during the countdown does nothing";
    ASSERT_TRUE(ui().noThanksText->activeSelf());
    EXPECT_EQ(pixelOf(ui().noThanksText.get()), continuePixel) << "it stands where CONTINUE was";
    game.tap(continuePixel);  // 2 frames after the switch
    game.keyPressRelease(engine::Key::Escape);
    game.engine.frame();
    game.engine.frame();
    EXPECT_TRUE(ui().gameOverPopup->activeSelf()) << "the late tap and back pressed nothing";
    game.engine.simulate(Velmora_TapGuard::ArmSeconds);
    back();
    game.engine.frame();
    EXPECT_FALSE(ui().gameOverPopup->activeSelf()) << "back pressed NO THANKS: the chain restarts";
}

// Each level clear queues the fall detector's re-arm 1.95 s later; the bonus time running out
// in between turns the detector off for good, and the time-up card stops play behind it.
TEST_F(CardInputTest, PlayStopsBehindTheBonusTimeUpCard) {
    constexpr const char* kOneKill = "B,0.45@0.45@0.45,0@0.225@3,0,0;";
    game.writeLevel("b1", kOneKill);
    game.writeLevel("b2", kOneKill);
    engine::Prefs::setString("bonus_level_order", "b1,b2");
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    Velmora_Constants::BonusTime = 2;
    auto& c = game.play("");
    game.engine.frame();
    c.startGame();
    game.engine.simulate(1.5);
    fall(c.velmoraLevel->killBricks().front().get());  // cleared 0.5 s before time up
    game.engine.simulate(3.0);
    ASSERT_TRUE(ui().bonusWinPopup->activeSelf());
    EXPECT_TRUE(c.detector->onObjectTriggerEnter.empty()) << "nothing counts behind the card";
    const int index = Velmora_GameConfig::LevelIndex;
    EXPECT_LT(drag(), 1e-4f) << "a drag on the card moves nothing";
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, index);
}

}  // namespace
