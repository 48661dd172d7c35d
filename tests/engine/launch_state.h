#pragma once
// What a process keeps from one run to the next, put back around every test of a program. Each
// test program registers its layer's reset once; the game's includes the platform's, which
// includes the engine's.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/assets/assets.h"

namespace testutil {

/// The reference phone's screen and the shipped assets (found again on the next read).
inline void resetEngineLaunchState() {
    engine::Screen::set(1080, 2340, engine::Rect{0, 0, 1080, 2340});
    engine::Assets::setRoot({});
}

/// Runs `reset` when each test of this program starts and again when it has ended (its fixture
/// and locals gone). Call it once, from a namespace-scope initialiser.
inline bool resetAroundEveryTest(void (*reset)()) {
    class Reset : public ::testing::EmptyTestEventListener {
    public:
        explicit Reset(void (*reset)()) : _reset(reset) {}
        void OnTestStart(const ::testing::TestInfo&) override { _reset(); }
        void OnTestEnd(const ::testing::TestInfo&) override { _reset(); }

    private:
        void (*_reset)();
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new Reset(reset));
    return true;
}

}  // namespace testutil
