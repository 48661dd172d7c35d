// The engine's keyed curve, as moves and radial moves evaluate it.
#include "engine/core/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, LinearAndEaseInOutValues) {
    struct Case {
        const char* what;
        AnimationCurve curve;
        float t, value;
    };
    // Linear over other ranges: 2.5 lies (2.5 - 1) / (3 - 1) = 0.75 of the way, giving 10 + 0.75 *
    // 10 = 17.5. Smoothstep at 0.25: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    const Case cases[] = {
        {"linear start", AnimationCurve::linear(0, 0, 1, 1), 0.0f, 0.0f},
        {"linear middle", AnimationCurve::linear(0, 0, 1, 1), 0.25f, 0.25f},
        {"linear over other ranges", AnimationCurve::linear(1, 10, 3, 20), 2.5f, 17.5f},
        {"linear holds before the first key", AnimationCurve::linear(0, 0, 1, 1), -1.0f, 0.0f},
        {"linear holds after the last key", AnimationCurve::linear(0, 0, 1, 1), 4.0f, 1.0f},
        {"ease middle", AnimationCurve::easeInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease quarter is smoothstep", AnimationCurve::easeInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"constant", AnimationCurve::constant(0, 1, 7), 0.3f, 7.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.evaluate(c.t), c.value, 1e-6f) << c.what;
}

TEST(AnimationCurve, HermiteUsesEachSidesTangent) {
    // Out tangent 2 at the first key, in tangent 0 at the second: rises faster than linear first.
    AnimationCurve curve({{0, 0, 0, 2}, {1, 1, 0, 0}});
    const float s = 0.25f;
    // The first key's value and the second key's in tangent are 0, so two of the four Hermite
    // terms vanish. What remains is 0.140625 * 2 + 0.15625 = 0.4375, well above the linear 0.25.
    const float expected = (s * s * s - 2 * s * s + s) * 2 + (-2 * s * s * s + 3 * s * s);
    EXPECT_FLOAT_EQ(curve.evaluate(s), expected);
    EXPECT_GT(curve.evaluate(s), 0.25f);
}

TEST(AnimationCurve, KeysAreSortedAndPiecesJoin) {
    // The keys are given out of order. Once sorted, 1.5 is halfway between the values 1 and 4, and
    // with flat tangents on both sides that gives 2.5.
    AnimationCurve curve({{2, 4, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_EQ(curve.keys().front().time, 0.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(1.5f), 2.5f);
    // `addKey` returns the index after sorting: 0.5 falls between the keys at 0 and 1.
    EXPECT_EQ(curve.addKey(0.5f, 9.0f), 1);
    EXPECT_FLOAT_EQ(curve.evaluate(0.5f), 9.0f);
}

// No keys give 0, and a single key gives its value at any time, before or after it.
TEST(AnimationCurve, DegenerateCurvesStayFinite) {
    EXPECT_EQ(AnimationCurve().evaluate(0.5f), 0.0f);
    AnimationCurve one({{0.3f, 5, 0, 0}});
    EXPECT_EQ(one.evaluate(-1), 5.0f);
    EXPECT_EQ(one.evaluate(9), 5.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite tangent makes a step: the left value holds right up to the second key, whose own
    // value applies from exactly t = 1.
    AnimationCurve stepped({{0, 1, 0, inf}, {1, 2, inf, 0}});
    EXPECT_EQ(stepped.evaluate(0.99f), 1.0f);
    EXPECT_EQ(stepped.evaluate(1.0f), 2.0f);
    EXPECT_EQ(AnimationCurve::linear(0, 0, 1, 1).evaluate(NAN), 0.0f);
    // Both keys share the time 1, so the span is zero and a plain division by it would not give a
    // finite result.
    EXPECT_TRUE(std::isfinite(AnimationCurve::linear(1, 0, 1, 5).evaluate(1.0f)));
}

}  // namespace
