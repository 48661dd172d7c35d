// Fitting the interface to the screen: which dimension the canvas follows and the safe-area
// panel in canvas units.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/themes/nimb_canvas_scaler.h"
#include "tests/engine/engine_context.h"

namespace {

using S = Velmora_NimbCanvasScaler;

class CanvasScalerTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    engine::Canvas* canvas = nullptr;
    // Builds a new canvas with the safe-area panel under it and points canvas at it. Most tests
    // read the result with no frame run in between, so the screen, the canvas and its reference
    // resolution must be in place before the scaler is added.
    S* fit(int w, int h, engine::Rect safe) {
        engine::Screen::set(w, h, safe);
        engine::GameObject* root = ctx.scene().createObject("canvas");
        root->addComponent<engine::RectTransform>();
        canvas = root->addComponent<engine::Canvas>();
        canvas->referenceResolution = {1080, 1920};
        engine::GameObject* panel = ctx.scene().createObject("safe area", &root->transform());
        panel->addComponent<engine::RectTransform>();
        return panel->addComponent<S>();
    }
    static engine::RectTransform& rect(S* s) { return *s->getComponent<engine::RectTransform>(); }
};

TEST_F(CanvasScalerTest, AspectDecidesWhichDimensionIsFollowed) {
    struct Case {
        int w, h;
        Velmora_Fit fit;
        float match;
    };
    // Width over height decides. 5613772 / 10000000 = 0.5613772 already falls on the height side,
    // so the comparison includes the limit itself; 1536 / 2048 = 0.75 is well above it. A match of
    // 1 follows height, 0 follows width.
    const Case cases[] = {
        {1080, 1920, Velmora_Fit::height, 1},         // 0.5625, just above the switch
        {1080, 2340, Velmora_Fit::width, 0},          // 0.4615
        {5613772, 10000000, Velmora_Fit::height, 1},  // exactly the switch ratio
        {1536, 2048, Velmora_Fit::height, 1},         // a tablet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        S* s = fit(c.w, c.h, {0, 0, float(c.w), float(c.h)});
        EXPECT_EQ(s->velmoraFit, c.fit);
        EXPECT_EQ(canvas->matchWidthOrHeight, c.match);
    }
}

TEST_F(CanvasScalerTest, FullSafeAreaCoversTheCanvasWithoutOffsets) {
    S* s = fit(1080, 1920, {0, 0, 1080, 1920});
    EXPECT_EQ(rect(s).anchoredPosition, engine::Vec2(0));
    EXPECT_EQ(rect(s).sizeDelta, engine::Vec2(1080, 1920));
    // The offsets are static, so they belong to no single scaler and a later fit overwrites them.
    EXPECT_EQ(S::offsetMin, engine::Vec2(0));
    EXPECT_EQ(S::offsetMax, engine::Vec2(0));
    EXPECT_EQ(rect(s).anchorMin, engine::Vec2(0));
    EXPECT_EQ(rect(s).pivot, engine::Vec2(0));
    ctx.frame();
    const auto box = rect(s).canvasBox();
    EXPECT_NEAR(box.min.y, 0, 1e-3f);
    EXPECT_NEAR(box.max.y, canvas->size().y, 1e-2f);
}

TEST_F(CanvasScalerTest, BottomInsetOnATallPhoneInCanvasUnits) {
    S* s = fit(1080, 2340, {0, 100, 1080, 2240});
    // The safe area runs from 100 to 100 + 2240 = 2340, the top of the screen, so only the bottom
    // is cut. offsetMax.y is -100 all the same: it equals the height lost, 2240 - 2340.
    EXPECT_EQ(S::offsetMin, engine::Vec2(0, 100));
    EXPECT_EQ(S::offsetMax, engine::Vec2(0, -100));
    EXPECT_EQ(rect(s).sizeDelta, engine::Vec2(1080, 2240));
    // At half the pixels the same inset is still 100 canvas units: the canvas follows width.
    S* half = fit(540, 1170, {0, 50, 540, 1120});
    // 540 pixels span 1080 units, so each pixel is 2 units: 50 becomes 100 and 1120 becomes 2240.
    EXPECT_EQ(rect(half).anchoredPosition, engine::Vec2(0, 100));
    EXPECT_EQ(rect(half).sizeDelta, engine::Vec2(1080, 2240));
}

TEST_F(CanvasScalerTest, ANotchAndAHomeBarOnBothEdgesFollowTheCanvasScale) {
    // 1080 x 1920 follows height: 1 pixel = 1 unit; a 1440 x 2560 screen scales by 0.75.
    S* s = fit(1440, 2560, {0, 80, 1440, 2400});
    EXPECT_EQ(s->velmoraFit, Velmora_Fit::height);
    // 80 * 0.75 = 60 and 2400 * 0.75 = 1800; the 80 pixels left at the top are the notch.
    EXPECT_FLOAT_EQ(rect(s).anchoredPosition.y, 60);
    EXPECT_FLOAT_EQ(rect(s).sizeDelta.y, 1800);
}

TEST_F(CanvasScalerTest, ARotatedOrResizedScreenIsFittedAgain) {
    S* s = fit(1080, 1920, {0, 0, 1080, 1920});
    ctx.frame();
    // The screen changes under a scaler that is already running, and fit() is not called again, so
    // the next frame has to notice it.
    engine::Screen::set(1080, 2340, {0, 100, 1080, 2240});
    ctx.frame();
    EXPECT_EQ(s->velmoraFit, Velmora_Fit::width);
    EXPECT_EQ(S::offsetMin, engine::Vec2(0, 100));
}

TEST_F(CanvasScalerTest, NoScreenSizeLeavesTheLayoutAlone) {
    // A height of 0 gives no ratio to compare, so the panel must keep the size it was created
    // with.
    S* s = fit(0, 0, {0, 0, 0, 0});
    EXPECT_EQ(S::offsetMin, engine::Vec2(0));
    EXPECT_EQ(rect(s).sizeDelta, engine::Vec2(100, 100)) << "the rectangle's own default";
}

}  // namespace
