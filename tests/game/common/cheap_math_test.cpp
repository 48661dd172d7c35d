// Table sine and cosine, the remap and the polar vectors built on them.
#include "game/common/cheap_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/vector_extentions.h"

namespace {

// Checks sine and cosine read from tables that Init fills from the slice count, and the polar
// vectors that show the same slot error. The tables, step and slice count are static and outlive a
// test, so the fixture resets them before each one. Sin and Cos build the tables themselves when
// they are empty or their size no longer fits the slice count. The remap and axis tests need no
// tables and run without the fixture.
class CheapMathTest : public ::testing::Test {
protected:
    // Without this reset the four-slice test would leave its small table behind, and the first-use
    // test could start with a full one.
    void SetUp() override {
        Velmora_CheapMath::slices = 10000;
        Velmora_CheapMath::sinArray.clear();
        Velmora_CheapMath::cosArray.clear();
        Velmora_CheapMath::step = 0;
    }
    engine::Engine engine;
};

TEST_F(CheapMathTest, InitBuildsSingleFloatStepAndClosesTheTableOnAFullTurn) {
    Velmora_CheapMath::Init();
    EXPECT_EQ(Velmora_CheapMath::step, 6.2831855f / 10000.0f);
    ASSERT_EQ(Velmora_CheapMath::sinArray.size(), 10000u);
    // The last slot is the full turn, not sin/cos of its own angle (about -0.000628 / 0.9999998).
    EXPECT_EQ(Velmora_CheapMath::sinArray[9999], 0.0f);
    EXPECT_EQ(Velmora_CheapMath::cosArray[9999], 1.0f);
    // The slot before the last still holds the plain sine of its own start angle, so only the
    // final slot is overridden.
    EXPECT_EQ(Velmora_CheapMath::sinArray[9998], std::sin(Velmora_CheapMath::step * 9998.0f));
}

TEST_F(CheapMathTest, SlotLookupTable) {
    Velmora_CheapMath::Init();
    const float step = Velmora_CheapMath::step;
    struct Case {
        const char* what;
        float angle;
        float sin, cos;
    };
    // A lookup takes the start of the slot and does not interpolate, so 1.9 steps reads slot 1.
    // The angles sit off the slot borders so that float rounding cannot push them into a
    // neighbour.
    const Case cases[] = {
        {"zero", 0.0f, 0.0f, 1.0f},
        {"inside slot 1 reads the start of slot 1", step * 1.9f, std::sin(step), std::cos(step)},
        {"start of the last slot", step * 9999.0f + step * 0.01f, 0.0f, 1.0f},
        {"end of the last slot", step * 9999.9f, 0.0f, 1.0f},
        {"a full turn and a half slot more is slot 0 again", 6.2831855f + step * 0.5f, 0.0f, 1.0f},
        {"a full turn and 1.5 slots is slot 1", 6.2831855f + step * 1.5f, std::sin(step),
         std::cos(step)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Velmora_CheapMath::Sin(c.angle), c.sin) << c.what;
        EXPECT_EQ(Velmora_CheapMath::Cos(c.angle), c.cos) << c.what;
    }
}

TEST_F(CheapMathTest, TablesAreBuiltOnFirstUse) {
    ASSERT_TRUE(Velmora_CheapMath::sinArray.empty());
    // One slot is about 0.00063 radians wide, so a tolerance of 0.001 covers the lookup error.
    EXPECT_NEAR(Velmora_CheapMath::Sin(glm::half_pi<float>()), 1.0f, 1e-3f);
    EXPECT_EQ(Velmora_CheapMath::sinArray.size(), 10000u);
}

TEST_F(CheapMathTest, NegativeAnglesWrapInsteadOfReadingBeforeTheTable) {
    EXPECT_NEAR(Velmora_CheapMath::Sin(-glm::half_pi<float>()), -1.0f, 1e-3f);
    EXPECT_NEAR(Velmora_CheapMath::Cos(-glm::pi<float>()), -1.0f, 1e-3f);
    // -20 lies more than three turns below zero, so adding a single turn would not bring it into
    // the table.
    EXPECT_NEAR(Velmora_CheapMath::Sin(-20.0f), std::sin(-20.0f), 2e-3f);
}

TEST_F(CheapMathTest, NonFiniteAngleReadsSlotZeroWithALogLine) {
    engine::LogCapture log;
    // Converting NaN or infinity to an integer slot is undefined in C++, so such angles must be
    // caught before the index is computed.
    EXPECT_EQ(Velmora_CheapMath::Sin(NAN), 0.0f);
    EXPECT_EQ(Velmora_CheapMath::Cos(INFINITY), 1.0f);
    EXPECT_TRUE(log.contains("not finite"));
}

TEST_F(CheapMathTest, ChangedSliceCountRebuildsTheTable) {
    Velmora_CheapMath::Init();
    Velmora_CheapMath::slices = 4;
    // With four slices a step is a quarter turn, so pi + 0.1 is about 2.06 steps and reads the
    // cosine of pi.
    EXPECT_EQ(Velmora_CheapMath::Cos(glm::pi<float>() + 0.1f), -1.0f);  // slot 2 of 4
    EXPECT_EQ(Velmora_CheapMath::sinArray.size(), 4u);
}

TEST(CheapMathRemap, MapsLinearlyWithoutClamping) {
    EXPECT_FLOAT_EQ(Velmora_CheapMath::Remap(5, 0, 10, 0, 100), 50);
    EXPECT_FLOAT_EQ(Velmora_CheapMath::Remap(15, 0, 10, 0, 100), 150);
    EXPECT_FLOAT_EQ(Velmora_CheapMath::Remap(-5, 0, 10, 0, 100), -50);
    // A target range may run backwards: 2 is a fifth of the way, and a fifth of the way from 10 to
    // 0 is 8.
    EXPECT_FLOAT_EQ(Velmora_CheapMath::Remap(2, 0, 10, 10, 0), 8);
    EXPECT_FLOAT_EQ(Velmora_CheapMath::Remap(1.5f, 1, 2, -1, 1), 0);
}

TEST_F(CheapMathTest, PolarVectorsNegateTheSine) {
    EXPECT_EQ(Velmora_VectorExtentions::CreateVector2(2, 0), engine::Vec2(2, 0));
    const engine::Vec2 down = Velmora_VectorExtentions::CreateVector2(1, glm::half_pi<float>());
    EXPECT_NEAR(down.x, 0.0f, 1e-3f);
    // The sine is flat at its peak, so y is held to a tighter tolerance than x, where a slot's
    // error shows in full.
    EXPECT_NEAR(down.y, -1.0f, 1e-6f);
    const engine::Vec3 v = Velmora_VectorExtentions::CreateVector3(3, glm::pi<float>() * 1.5f);
    // The slot error grows with the radius, hence three times the tolerance used for radius 1.
    EXPECT_NEAR(v.x, 0.0f, 3e-3f);
    EXPECT_NEAR(v.y, 3.0f, 1e-5f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(VectorChangeValue, ReturnsTheVectorWithOneAxisReplaced) {
    const engine::Vec3 v(1, 2, 3);
    EXPECT_EQ(Velmora_VectorExtentions::ChangeValue(v, 9, 0), engine::Vec3(9, 2, 3));
    EXPECT_EQ(Velmora_VectorExtentions::ChangeValue(v, 9, 1), engine::Vec3(1, 9, 3));
    EXPECT_EQ(Velmora_VectorExtentions::ChangeValue(v, 9, 2), engine::Vec3(1, 2, 9));
    engine::LogCapture log;
    // An axis outside 0 to 2 returns the vector unchanged and logs the axis number.
    EXPECT_EQ(Velmora_VectorExtentions::ChangeValue(v, 9, 3), v);
    EXPECT_EQ(Velmora_VectorExtentions::ChangeValue(v, 9, -1), v);
    EXPECT_TRUE(log.contains("axis 3"));
}

}  // namespace
