/*
 * Times batches of frames in an endless routine and moves qualityLevel one step at a time, kept
 * within 0 and MaxQualityLevel.
 */
#include "game/themes/quality_tester.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

void Velmora_QualityTester::awake() {
    Instance = this;
}

void Velmora_QualityTester::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

engine::Routine Velmora_QualityTester::probe() {
    constexpr int kFrames = 100;
    for (;;) {
        // These three frames pass before the clock is read, so they are not measured.
        for (int i = 0; i < 3; ++i) co_await engine::nextFrame();
        const float begin = engine::Time::realtimeSinceStartup();
        for (int i = 0; i < kFrames; ++i) co_await engine::nextFrame();
        const float spent = engine::Time::realtimeSinceStartup() - begin;
        lastFps = spent > 0 ? kFrames / spent : 0;
        engine::Log::info(fmt::format("test result  {}", lastFps));
        // 100 frames in 2 seconds give 50, which lies between the limits and leaves the level
        // alone.
        if (lastFps > 56)
            qualityLevel = std::min(qualityLevel + 1, MaxQualityLevel);
        else if (lastFps < 30)
            qualityLevel = std::max(qualityLevel - 1, 0);
    }
}
