// The automatic render scale: steps down when frames run over the budget, stops at its floor,
// comes back up only when the sharper level fits, and does not oscillate.
#include "engine/render/render_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using engine::RenderScaler;

namespace {

constexpr double kBudget = 1000.0 / 60.0;

/// Runs `frames` frames whose busy time follows `cost(scale)`; returns the number of changes.
int run(RenderScaler& s, int frames, const std::function<double(float)>& cost) {
    int changes = 0;
    for (int i = 0; i < frames; ++i) changes += s.frame(cost(s.scale()), kBudget) ? 1 : 0;
    return changes;
}

/// A frame of a fixed part plus a part that grows with the pixel count (scale squared).
std::function<double(float)> frameCost(double fixedMs, double fullScalePixelsMs) {
    return [=](float scale) { return fixedMs + fullScalePixelsMs * double(scale) * scale; };
}

TEST(RenderScaler, FramesWithinTheBudgetKeepFullSharpness) {
    RenderScaler s;
    EXPECT_EQ(run(s, 5000, frameCost(3, 9)), 0);
    EXPECT_EQ(s.scale(), 1.0f);
}

TEST(RenderScaler, SlowFramesStepDownOneLevelAtATimeAndStopAtTheFloor) {
    RenderScaler s;
    // Far over the budget at every level: one step per measuring window (plus settling).
    run(s, RenderScaler::kWindow, frameCost(60, 60));
    EXPECT_EQ(s.scale(), RenderScaler::kLevels[1]);
    run(s, 10000, frameCost(60, 60));
    EXPECT_EQ(s.scale(), RenderScaler::kFloor);
}

TEST(RenderScaler, OnlyALargeScreenStepsBelowTheFloorAndKeepsEnoughPixelsAcross) {
    struct Case {
        int width, height;
        float lowest;
    };
    // Far over the budget at every level, each screen ends on its lowest level.
    const Case cases[] = {{1080, 2340, 0.4f}, {2340, 1080, 0.4f}, {960, 2000, 0.45f},
                          {824, 1830, 0.5f},  {540, 1170, 0.5f},  {0, 0, 0.5f}};
    for (const Case& c : cases) {
        RenderScaler s;
        s.reset(c.width, c.height);
        run(s, 10000, frameCost(60, 60));
        EXPECT_EQ(s.scale(), c.lowest) << c.width << " x " << c.height;
        if (s.scale() < RenderScaler::kFloor) {
            EXPECT_GE(s.scale() * float(std::min(c.width, c.height)),
                      float(RenderScaler::kLeastWorldPixels));
        }
        // Forgetting the history keeps the screen.
        s.reset();
        run(s, 10000, frameCost(60, 60));
        EXPECT_EQ(s.scale(), c.lowest) << c.width << " x " << c.height << " after a reset";
    }
}

TEST(RenderScaler, SettlesOnTheSharpestLevelThatFitsAndStaysThere) {
    // Table of machines: fixed ms, ms of the pixels at full scale, the level each must settle on.
    struct Case {
        double fixedMs, pixelsMs;
        float expected;
    };
    // 1080 x 2340 on two software cores measured about 8 ms fixed (upscale, interface, shadow)
    // and 31 ms of scene at full scale.
    const Case cases[] = {{8, 31, 0.5f}, {4, 20, 0.72f}, {2, 16, 0.9f}, {1, 11, 1.0f}};
    for (const Case& c : cases) {
        RenderScaler s;
        run(s, 3000, frameCost(c.fixedMs, c.pixelsMs));
        EXPECT_EQ(s.scale(), c.expected) << "fixed " << c.fixedMs << " pixels " << c.pixelsMs;
        // Once settled, an hour-long session at a steady cost changes nothing.
        EXPECT_EQ(run(s, 216000, frameCost(c.fixedMs, c.pixelsMs)), 0) << "oscillates";
        // It never rests where frames run over the budget unless at the floor.
        const double settled = frameCost(c.fixedMs, c.pixelsMs)(s.scale());
        if (s.scale() > RenderScaler::kFloor) {
            EXPECT_LT(settled, kBudget);
        }
    }
}

TEST(RenderScaler, AHitchOfAFewFramesMovesNothing) {
    RenderScaler s;
    int frame = 0;
    const int changes = run(s, 6000, [&](float) {
        ++frame;
        return frame % 200 < 5 ? 80.0 : 9.0;  // a level loading now and then
    });
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(s.scale(), 1.0f);
}

TEST(RenderScaler, AStepUpThatDoesNotHoldIsTriedEverMoreRarely) {
    // The sharper level looks affordable but is not: a cost that jumps above 0.8 (a cache that
    // overflows, say), which the pixel-count prediction cannot see.
    auto cost = [](float scale) { return scale > 0.85f ? 30.0 : 8.0; };
    RenderScaler s;
    const int first = run(s, 3600, cost);      // the first minute
    const int later = run(s, 3 * 3600, cost);  // the next three
    EXPECT_GE(first, 1);
    // Without the back-off it would try every few windows: dozens of changes a minute.
    EXPECT_LE(first, 8);
    EXPECT_LE(later, 6);
    EXPECT_LE(s.scale(), 0.8f + 1e-6f);
}

TEST(RenderScaler, BadMeasurementsAreIgnoredAndResetReturnsToFullScale) {
    RenderScaler s;
    for (int i = 0; i < 1000; ++i) {
        s.frame(std::nan(""), kBudget);
        s.frame(-5, kBudget);
        s.frame(100, 0);
    }
    EXPECT_EQ(s.scale(), 1.0f);
    run(s, 1000, frameCost(60, 60));
    EXPECT_LT(s.scale(), 1.0f);
    s.reset();
    EXPECT_EQ(s.scale(), 1.0f);
}

}  // namespace
