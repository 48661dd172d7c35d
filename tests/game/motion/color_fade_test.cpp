// Colour changes and canvas fades of the colour manager: when they begin, how they run and
// that they land exactly on their end.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/motion/color_lerp.h"
#include "game/motion/color_manager.h"
#include "tests/engine/engine_context.h"

namespace {

// Members are initialised in the order they are declared, so `ctx` has to stay first: the other
// initialisers create their objects in its scene.
class ColorFadeTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    Velmora_ColorManager* manager =
        ctx.scene().createObject("colors")->addComponent<Velmora_ColorManager>();
    engine::Image* image = ctx.scene().createObject("image")->addComponent<engine::Image>();
    engine::Label* label = ctx.scene().createObject("label")->addComponent<engine::Label>();
    engine::CanvasGroup* group =
        ctx.scene().createObject("group")->addComponent<engine::CanvasGroup>();
};

TEST_F(ColorFadeTest, ColourChangeBeginsNextFrameAndEndsOnTheEndColourAboutAnimTimeLater) {
    image->setColor({1, 0.5f, 0.25f, 1});
    ctx.frame();
    int called = 0;
    // The lerp takes the image's present colour as its default end, which is why the colour is set
    // beforehand and changing `end.a` alone leaves red, green and blue as they are.
    Velmora_ColorLerp lerp(image);
    lerp.end.a = 0;
    lerp.animTime = 0.3f;
    lerp.callBack.add([&] { ++called; });
    lerp.run();
    EXPECT_EQ(image->color().a, 1.0f) << "a zero delay still waits a frame";
    ctx.frame();
    EXPECT_EQ(image->color().a, 1.0f) << "first step paints the start colour";
    ctx.frame();
    EXPECT_LT(image->color().a, 1.0f);
    EXPECT_EQ(image->color().r, 1.0f) << "only alpha was asked to change";
    // About 0.2 s into a change of 0.3 s the image is still partly visible and the callback has
    // not run. The next 0.15 s passes the end, where the callback runs exactly once.
    ctx.simulate(0.2);
    EXPECT_GT(image->color().a, 0.0f);
    EXPECT_EQ(called, 0);
    ctx.simulate(0.15);
    EXPECT_EQ(image->color(), (engine::Color{1, 0.5f, 0.25f, 0}));
    EXPECT_EQ(called, 1);
}

TEST_F(ColorFadeTest, ColourChangePaintsImageAndLabelAndSkipsOneDestroyedMidway) {
    manager->startLerp(image, label, engine::Color::white(), engine::Color::black(), 0.2f, 0, {});
    ctx.simulate(0.1);
    // The label goes halfway through the 0.2 s change. The change has to drop that target and
    // still carry the image to its end colour.
    ctx.scene().destroy(&label->gameObject());
    ctx.simulate(0.3);
    EXPECT_EQ(image->color(), engine::Color::black());
}

// Unlike a colour change, a canvas fade with no delay takes its first step inside the call, so a
// single frame is enough to see it move. The final comparison is exact, so the last step must
// assign the target itself.
TEST_F(ColorFadeTest, CanvasFadeWithoutDelayBeginsInTheSameFrameAndLandsOnTarget) {
    group->alpha = 1;
    ctx.frame();
    manager->fadeCanvas(group, 0.25f, 0.3f, 0);
    EXPECT_EQ(group->alpha, 1.0f) << "t = 0 paints the start";
    ctx.frame();
    EXPECT_LT(group->alpha, 1.0f) << "one frame in, the fade has moved";
    ctx.simulate(0.35);
    EXPECT_EQ(group->alpha, 0.25f);
}

// At 0.45 s the 0.5 s delay is still running and alpha is untouched. By 0.75 s both the delay and
// the 0.1 s fade, due to end at 0.6 s, are over.
TEST_F(ColorFadeTest, CanvasFadeWithDelayWaitsItOut) {
    group->alpha = 1;
    manager->fadeCanvas(group, 0, 0.1f, 0.5f);
    ctx.simulate(0.45);
    EXPECT_EQ(group->alpha, 1.0f);
    ctx.simulate(0.3);
    EXPECT_EQ(group->alpha, 0.0f);
}

// With no duration there is no fraction of elapsed time to compute, so the end is set directly.
// The fade does this before the call returns, while the colour change is given a few frames to
// begin.
TEST_F(ColorFadeTest, ZeroDurationJumpsToTheEnd) {
    manager->startLerp(image, nullptr, engine::Color::white(), engine::Color::clear(), 0, 0, {});
    ctx.simulate(0.05);
    EXPECT_EQ(image->color(), engine::Color::clear());
    manager->fadeCanvas(group, 0.5f, 0, 0);
    EXPECT_EQ(group->alpha, 0.5f);
}

TEST_F(ColorFadeTest, WithoutAColourManagerALerpIsDroppedNotCrashed) {
    ctx.scene().destroy(&manager->gameObject());
    // The manager's destruction is deferred, so a frame has to pass before `run` meets a scene
    // without one. It then returns a handle that is not running.
    ctx.frame();
    Velmora_ColorLerp lerp(label);
    lerp.end = engine::Color::black();
    EXPECT_FALSE(lerp.run().running());
}

}  // namespace
