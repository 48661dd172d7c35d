// The countdown clock: ticks every frame with the elapsed game time, ends on exactly its
// length, and only the latest countdown can be stopped.
#include "game/ui/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene.h"
#include "tests/engine/engine_context.h"

namespace {

// Plays countdowns frame by frame on a clock component in a simulated scene and checks the elapsed
// times it reports. A test starts a timer, lets the context simulate some time, then reads the
// values that record() pushed into ticks, in the order they came. The framework builds a new
// fixture for each test, so clock and ticks start fresh. The lambda from record() holds a pointer
// to the fixture and must not outlive it.
class ClockTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    Velmora_Clock* clock = ctx.scene().createObject("clock")->addComponent<Velmora_Clock>();
    std::vector<float> ticks;
    Velmora_Clock::Tick record() {
        return [this](float e) { ticks.push_back(e); };
    }
};

TEST_F(ClockTest, FiveSecondsTickRisingEveryFrameAndEndOnExactlyFive) {
    ctx.frame();
    clock->startTimer(5, record());
    EXPECT_TRUE(ticks.empty()) << "no tick at the start";
    ctx.simulate(6);
    // At 60 frames a second, five seconds give about 300 ticks; the sixth simulated second leaves
    // room for the end.
    ASSERT_GE(ticks.size(), 300u);
    // The last pair is left out, because the closing tick of exactly 5 may lie below the
    // overshooting one before it.
    for (std::size_t i = 1; i + 1 < ticks.size(); ++i) EXPECT_GT(ticks[i], ticks[i - 1]);
    EXPECT_NEAR(ticks.front(), 1.0f / 60, 1e-4f);
    EXPECT_GE(ticks[ticks.size() - 2], 5.0f) << "the overshooting elapsed time comes first";
    EXPECT_EQ(ticks.back(), 5.0f);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 5.0f), 1);
    EXPECT_FALSE(clock->routine.running());
}

TEST_F(ClockTest, ZeroOrNegativeLengthTicksAtOnce) {
    for (float length : {0.0f, -2.0f}) {
        ticks.clear();
        clock->startTimer(length, record());
        // No frame runs between the call and this check, so the tick must come from within
        // startTimer, with -2 passed on unclamped.
        EXPECT_EQ(ticks, std::vector<float>{length});
    }
}

TEST_F(ClockTest, StopEndsOnlyTheLatestCountdown) {
    std::vector<float> first;
    clock->startTimer(1, [&](float e) { first.push_back(e); });
    clock->startTimer(1, record());
    ctx.simulate(0.5);
    clock->stopTimer();
    const std::size_t stoppedAt = ticks.size();
    ctx.simulate(1);
    EXPECT_EQ(ticks.size(), stoppedAt);
    // In all 1.5 seconds were simulated, enough for the first countdown of 1 to finish after the
    // stop.
    EXPECT_EQ(first.back(), 1.0f) << "the earlier countdown runs to its end";
}

TEST_F(ClockTest, ReceiverStoppingItsCountdownGetsNoFurtherTick) {
    // The bonus flow stops the clock from inside the tick that reaches the end.
    clock->startTimer(0.11f, [&](float e) {
        ticks.push_back(e);
        if (e >= 0.11f) clock->stopTimer();
    });
    ctx.simulate(0.5);
    ASSERT_FALSE(ticks.empty());
    // Six frames give 0.1 and the seventh about 0.1167, the first value past 0.11.
    EXPECT_GT(ticks.back(), 0.11f) << "stopped on the overshooting tick, before the exact one";
    EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [](float e) { return e >= 0.11f; }), 1);
}

TEST_F(ClockTest, WithoutReceiverTicksGoToOnTick) {
    clock->onTick.add([this](float e) { ticks.push_back(e); });
    clock->startTimer(0.05f);
    ctx.simulate(0.2);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.back(), 0.05f);
}

}  // namespace
