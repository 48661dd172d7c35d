// Rect-transform layout, the canvas scaler, and transform offsets about the pivot: plain unit
// tests on a headless engine (no display).
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_node.h"

using namespace engine;

namespace {

// Checks both corners in canvas units, with a tolerance for float rounding in the anchor and scale
// sums.
void expectBox(const RectTransform::Box& b, Vec2 min, Vec2 max) {
    EXPECT_NEAR(b.min.x, min.x, 1e-3f);
    EXPECT_NEAR(b.min.y, min.y, 1e-3f);
    EXPECT_NEAR(b.max.x, max.x, 1e-3f);
    EXPECT_NEAR(b.max.y, max.y, 1e-3f);
}

class UiLayoutTest : public ::testing::Test {
protected:
    // The screen size is shared by the whole process and the scaler test changes it, so each test
    // starts by setting it again.
    void SetUp() override { Screen::set(1080, 1920, {0, 0, 1080, 1920}); }
    // A match of 0 follows the screen's width and 1 its height. Both settings are assigned before
    // refresh(), because tests read the scale and size straight afterwards without running a
    // frame.
    Canvas* canvas(Vec2 reference = {1080, 1920}, float match = 0) {
        auto* c = engine.scene().createObject("canvas")->addComponent<Canvas>();
        c->referenceResolution = reference;
        c->matchWidthOrHeight = match;
        c->refresh();
        return c;
    }
    // A null parent makes a root object; such tests pass the parent box to layoutIn() themselves.
    RectTransform* rect(Transform* parent, const char* name = "rect") {
        return engine.scene().createObject(name, parent)->addComponent<RectTransform>();
    }
    Engine engine;
};

// The size is the anchors' span plus sizeDelta, and the pivot is the point of the rectangle that
// anchoredPosition places relative to the anchors. y grows upwards. In the last case the width is
// 1000 + 0 and the height 0 + 150; the pivot lies on the top edge at 2000 - 10 = 1990, so the
// bottom is at 1840.
TEST_F(UiLayoutTest, LayoutInAParentFollowsAnchorsPivotPositionAndSize) {
    const RectTransform::Box parent{{0, 0}, {1000, 2000}};
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, position, size, min, max;
    };
    const Case cases[] = {
        // centred 100 x 100
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {450, 950}, {550, 1050}},
        // top-right corner, pivot top-right
        {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 100}, {800, 1900}, {1000, 2000}},
        // bottom-left with an offset
        {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}, {10, 20}, {60, 80}},
        // stretched with 10 units of margin on every side
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10}, {990, 1990}},
        // stretched horizontally along the top, 150 high
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 150}, {0, 1840}, {1000, 1990}},
    };
    for (const auto& c : cases) {
        RectTransform* r = rect(nullptr);
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.position;
        r->sizeDelta = c.size;
        expectBox(r->layoutIn(parent), c.min, c.max);
    }
}

TEST_F(UiLayoutTest, CornerOffsetsAreKeptWhenSetAndStretchFillsTheParent) {
    RectTransform* r = rect(nullptr);
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // Each offset is measured from its own anchor corner: the lower one from (0, 0), the upper one
    // from (100, 200), giving 100 - 30 = 70 and 200 - 40 = 160. Reading both back shows that
    // setting the second did not shift the first.
    r->setOffsetMin({10, 20});
    r->setOffsetMax({-30, -40});
    EXPECT_EQ(r->offsetMin(), Vec2(10, 20));
    EXPECT_EQ(r->offsetMax(), Vec2(-30, -40));
    expectBox(r->layoutIn({{0, 0}, {100, 200}}), {10, 20}, {70, 160});
    r->stretch();
    // The margins set above must be gone, not just the anchors spread.
    expectBox(r->layoutIn({{0, 0}, {100, 200}}), {0, 0}, {100, 200});
}

TEST_F(UiLayoutTest, CanvasScalerFollowsWidthOrHeightOnTheReferenceAndATallScreen) {
    struct Case {
        int w, h;
        float match, scale, canvasW, canvasH;
    };
    // The canvas size is the screen size divided by the scale. At 1080 x 2340 with match 1 the
    // scale is 2340 / 1920 = 1.21875, so the canvas stays 1920 high and narrows to about 886
    // units.
    const Case cases[] = {
        {1080, 1920, 0, 1, 1080, 1920},
        {1080, 1920, 1, 1, 1080, 1920},
        {1080, 2340, 0, 1, 1080, 2340},
        {1080, 2340, 1, 2340.0f / 1920.0f, 1080 * 1920.0f / 2340.0f, 1920},
        {540, 1170, 0, 0.5f, 1080, 2340},
        {2160, 3840, 0.5f, 2, 1080, 1920},
    };
    for (const auto& c : cases) {
        // Has to come before canvas(), which computes the scale from the current screen.
        Screen::set(c.w, c.h, {0, 0, float(c.w), float(c.h)});
        Canvas* cv = canvas({1080, 1920}, c.match);
        EXPECT_NEAR(cv->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        // The canvas writes its size in canvas units, not pixels, to its own rectangle.
        const Vec2 size = cv->getComponent<RectTransform>()->sizeDelta;
        EXPECT_NEAR(size.x, c.canvasW, 0.05f);
        EXPECT_NEAR(size.y, c.canvasH, 0.05f);
        // The canvas rectangle as children see it.
        expectBox(cv->getComponent<RectTransform>()->canvasBox(), {0, 0}, {c.canvasW, c.canvasH});
    }
}

// A plain average of the two ratios would give 2.5 instead of 2, so the halfway case tells the two
// ways of blending apart. The ends must give each ratio exactly.
TEST_F(UiLayoutTest, MatchBlendsLogarithmically) {
    // Half way between following the width (x1) and the height (x4): the geometric mean, x2.
    EXPECT_NEAR(Canvas::scaleFor({1000, 4000}, {1000, 1000}, 0.5f), 2.0f, 1e-5f);
    EXPECT_NEAR(Canvas::scaleFor({1000, 4000}, {1000, 1000}, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(Canvas::scaleFor({1000, 4000}, {1000, 1000}, 1), 4.0f, 1e-5f);
}

TEST_F(UiLayoutTest, ChildBoxesNestThroughTheCanvas) {
    Canvas* cv = canvas();
    RectTransform* panel = rect(&cv->transform(), "panel");
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 0.5f};
    panel->sizeDelta = {0, 0};
    RectTransform* button = rect(&panel->transform(), "button");
    button->anchorMin = button->anchorMax = {1, 1};
    button->pivot = {1, 1};
    button->sizeDelta = {100, 50};
    // The panel's anchors span the full width and the lower half of the 1920 units.
    expectBox(panel->canvasBox(), {0, 0}, {1080, 960});
    // The button hangs from the panel's top-right corner at (1080, 960), so it reaches back 100
    // and down 50.
    expectBox(button->canvasBox(), {980, 910}, {1080, 960});
}

TEST_F(UiLayoutTest, LocalScaleAndPositionApplyAboutThePivot) {
    Canvas* cv = canvas();
    RectTransform* holder = rect(&cv->transform(), "holder");
    holder->sizeDelta = {400, 200};  // centred: 340..740 x 860..1060
    RectTransform* child = rect(&holder->transform(), "child");
    child->anchorMin = child->anchorMax = child->pivot = {0, 0};
    child->sizeDelta = {100, 100};  // holder's lower-left 100 x 100

    std::vector<UiNode> nodes;
    // Collects the nodes afresh on every call, so a changed transform shows up only in a newly
    // fetched node. The node is returned by value because the next call clears the list; a
    // rectangle that is not found gives a default node.
    auto nodeOf = [&](RectTransform* r) {
        nodes.clear();
        collectUiNodes(*cv, nodes);
        for (const auto& n : nodes)
            if (n.rect == r) return n;
        return UiNode{};
    };
    // Half scale about the holder's centre pivot (540, 960): the child shrinks towards it.
    holder->transform().setLocalScale({0.5f, 0.5f, 1});
    UiNode n = nodeOf(child);
    // box holds the layout before scaling, and toCanvasPoint() applies the scale. The child's
    // lower-left corner (340, 860) is (-200, -100) from the pivot; halved, that lands on (440,
    // 910).
    EXPECT_NEAR(n.toCanvasPoint(n.box.min).x, 540 - 100, 1e-3f);
    EXPECT_NEAR(n.toCanvasPoint(n.box.min).y, 960 - 50, 1e-3f);
    // The right edge at 440 is 100 left of the pivot, so it moves to 490.
    EXPECT_NEAR(n.toCanvasPoint(n.box.max).x, 540 - 50, 1e-3f);
    EXPECT_TRUE(n.contains({445, 915}));
    EXPECT_FALSE(n.contains({345, 865}));  // where it would be unscaled
    // Scaled to zero, nothing can be hit.
    holder->transform().setLocalScale({0, 0, 1});
    // The tested point is the pivot itself, the one place everything collapses to, and even that
    // must miss.
    EXPECT_FALSE(nodeOf(child).contains({540, 960}));
    // A local position offset moves the widget and its children in canvas units.
    holder->transform().setLocalScale({1, 1, 1});
    holder->transform().setLocalPosition({400, 0, 0});
    n = nodeOf(child);
    EXPECT_NEAR(n.toCanvasPoint(n.box.min).x, 340 + 400, 1e-3f);
    // A child's own scale is about its own pivot (its lower-left corner here).
    holder->transform().setLocalPosition({0, 0, 0});
    child->transform().setLocalScale({2, 2, 1});
    n = nodeOf(child);
    // The lower-left corner is the fixed point, so it stays at 340 while the 100 units of width
    // become 200.
    EXPECT_NEAR(n.toCanvasPoint(n.box.min).x, 340, 1e-3f);
    EXPECT_NEAR(n.toCanvasPoint(n.box.max).x, 540, 1e-3f);
}

TEST_F(UiLayoutTest, InactiveObjectsAreLeftOutOfTheLayout) {
    Canvas* cv = canvas();
    RectTransform* a = rect(&cv->transform(), "a");
    RectTransform* b = rect(&a->transform(), "b");
    std::vector<UiNode> nodes;
    collectUiNodes(*cv, nodes);
    // The canvas has a node of its own besides a and b.
    EXPECT_EQ(nodes.size(), 3u);
    a->gameObject().setActive(false);
    nodes.clear();
    collectUiNodes(*cv, nodes);
    // Only a was switched off; b goes with its parent, which leaves the canvas.
    EXPECT_EQ(nodes.size(), 1u);
    (void)b;
}

}  // namespace
