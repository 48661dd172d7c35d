// The draw without repeats: every number of the range once, then nothing; distinct numbers from
// a huge range with memory that grows with the draws, not the range; and no bias to the order.
#include "engine/core/unique_draw.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

namespace {

TEST(UniqueDraw, DrawsEachNumberOfTheRangeOnceThenNothing) {
    for (const int count : {0, 1, 2, 5, 64}) {
        SCOPED_TRACE(count);
        engine::UniqueDraw draw(count);
        std::set<int> seen;
        for (int i = 0; i < count; ++i) {
            const auto n = draw.next();
            ASSERT_TRUE(n);
            EXPECT_GE(*n, 0);
            EXPECT_LT(*n, count);
            seen.insert(*n);
        }
        EXPECT_EQ(int(seen.size()), count);
        EXPECT_FALSE(draw.next());
        EXPECT_EQ(draw.remaining(), 0);
    }
    EXPECT_FALSE(engine::UniqueDraw(-3).next()) << "a negative count is an empty range";
}

TEST(UniqueDraw, AHugeRangeGivesDistinctNumbersAtOnce) {
    engine::UniqueDraw draw(2'000'000'000);
    std::set<int> seen;
    for (int i = 0; i < 10'000; ++i) seen.insert(*draw.next());
    EXPECT_EQ(seen.size(), 10'000u);
    EXPECT_GE(*seen.begin(), 0);
    EXPECT_EQ(draw.remaining(), 2'000'000'000 - 10'000);
}

// Each number is as likely to come first, and to come last: a shuffle that favours positions
// (one that takes the next untouched one, or swaps wrongly) shows here.
TEST(UniqueDraw, EveryOrderIsEquallyLikely) {
    engine::Random::seed(7);
    constexpr int Count = 5, Runs = 20'000;
    int first[Count] = {}, last[Count] = {};
    for (int run = 0; run < Runs; ++run) {
        engine::UniqueDraw draw(Count);
        first[*draw.next()]++;
        for (int i = 1; i < Count - 1; ++i) draw.next();
        last[*draw.next()]++;
    }
    for (int n = 0; n < Count; ++n) {
        EXPECT_NEAR(first[n], Runs / Count, Runs / Count / 10) << n;
        EXPECT_NEAR(last[n], Runs / Count, Runs / Count / 10) << n;
    }
}

}  // namespace
