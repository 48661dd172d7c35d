// The back key runs the current card's close action on release only, and the scene's default
// action once the card has closed.
#include "game/ui/back_button_controller.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "tests/engine/engine_context.h"

namespace {

/// An overlay made after the back controller that takes the back key's release in its update.
class Overlay : public engine::Component {
public:
    int closes = 0;

protected:
    void update() override {
        engine::InputState& input = engine::Input::state();
        if (!input.keyUp(engine::Key::Escape)) return;
        // Takes the release, so that whoever asks for it later in the frame no longer acts on it.
        input.useKey(engine::Key::Escape);
        ++closes;
    }
};

class BackButtonTest : public ::testing::Test {
protected:
    // Declared before the controller, whose initialiser already needs the scene; members are built
    // in this order.
    testutil::EngineContext ctx;
    Velmora_BackButtonController* back =
        ctx.scene().createObject("back")->addComponent<Velmora_BackButtonController>();
    int closes = 0;
};

TEST_F(BackButtonTest, ActsOnReleaseNotOnPressOrHold) {
    back->onBackClicked = [this] { ++closes; };
    ctx.keyPress(engine::Key::Escape);
    // Many frames pass with the key down, so acting on the press or on any held frame would show
    // in the count.
    ctx.simulate(0.5);  // pressed and held for half a second
    EXPECT_EQ(closes, 0);
    ctx.keyRelease(engine::Key::Escape);
    ctx.frame();
    EXPECT_EQ(closes, 1);
    ctx.simulate(0.2);
    EXPECT_EQ(closes, 1) << "one release, one action";
}

TEST_F(BackButtonTest, APressAnOverlayTookInItsUpdateIsNotTheGamesToo) {
    back->onBackClicked = [this] { ++closes; };
    // Made after the controller and so updated after it. A controller that acted at once in its
    // own update would close something before the overlay could take the key.
    auto* overlay = ctx.scene().createObject("overlay")->addComponent<Overlay>();
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_EQ(overlay->closes, 1);
    EXPECT_EQ(closes, 0) << "even though the back controller updates first";
    // An inactive overlay gets no update, so it no longer takes the key.
    overlay->gameObject().setActive(false);
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_EQ(closes, 1) << "with no overlay the press is the game's";
}

TEST_F(BackButtonTest, WithNoActionBoundNothingHappens) {
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_FALSE(back->onBackClicked);
}

TEST_F(BackButtonTest, AClosedCardsCloseIsNotRepeatedTheDefaultActionRunsInstead) {
    int defaults = 0;
    back->defaultAction = [&] { ++defaults; };
    back->onBackClicked = [this] { ++closes; };
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(defaults, 0) << "a card's close goes before the default";
    back->setDefaultAction();
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(defaults, 1);
}

TEST_F(BackButtonTest, InstanceIsTheLiveControllerAndClearsWithIt) {
    EXPECT_EQ(Velmora_BackButtonController::instance, back);
    ctx.scene().destroy(&back->gameObject());
    // The frame lets the destruction take effect. From here on the fixture's own pointer is stale,
    // so only the static instance is read.
    ctx.frame();
    EXPECT_EQ(Velmora_BackButtonController::instance, nullptr);
}

}  // namespace
