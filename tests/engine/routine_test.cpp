// Routine timing: synchronous first step, next frame, scaled and real seconds, end of frame,
// nesting, stop, and the end of routines with their component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// An empty component that serves only to own routines, so the tests can switch off or destroy its
// object and see what becomes of them.
struct Host : Component {};

class RoutineTest : public ::testing::Test {
protected:
    // Must stay declared above host, whose initialiser already uses the engine's scene.
    Engine engine;  // 1/60 s virtual frames
    Host* host = engine.scene().createObject("host")->addComponent<Host>();
    std::vector<std::string> log;

    // Each entry pairs a step with the frame count at which it ran, so comparing the log checks
    // order and timing together.
    Routine steps() {
        log.push_back("first@" + std::to_string(Time::frameCount()));
        co_await nextFrame();
        log.push_back("next@" + std::to_string(Time::frameCount()));
        co_await endOfFrame();
        log.push_back("eof@" + std::to_string(Time::frameCount()));
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndNextFrameNeverResumesTheSameFrame) {
    // Moves the frame count to 1 before the start, so that "first@1" shows the first step ran
    // inside startRoutine, with no further frame.
    engine.frame();
    auto handle = host->startRoutine(steps());
    EXPECT_EQ(log, (std::vector<std::string>{"first@1"}));
    EXPECT_TRUE(handle.running());
    engine.frame();
    // One frame() call serves both waits: the routine resumes in frame 2, then waits for the end
    // of that same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "next@2", "eof@2"}));
    EXPECT_FALSE(handle.running());
}

TEST_F(RoutineTest, RoutineStartedDuringRoutinePassWaitsForTheNextFrame) {
    class Starter : public Component {
    public:
        std::vector<std::uint64_t> resumed;
        Routine inner() {
            co_await nextFrame();
            resumed.push_back(Time::frameCount());
        }
        Routine outer() {
            co_await nextFrame();
            startRoutine(inner());  // started in frame 2's routine pass
        }
    };
    auto* s = engine.scene().createObject("s")->addComponent<Starter>();
    s->startRoutine(s->outer());
    engine.runFrames(3);
    // outer() suspends before any frame has run, resumes in frame 1 and starts inner() there. A 1
    // in this list would mean that inner() was resumed in the pass that started it.
    EXPECT_EQ(s->resumed, (std::vector<std::uint64_t>{2}));
}

TEST_F(RoutineTest, SecondsFollowScaledTimeRealSecondsDoNot) {
    std::vector<std::string> hits;
    // A coroutine lambda reaches its captures through the closure object, so the closure needs a
    // named local that lives while the frames run; a temporary would be gone at the first resume.
    auto game = [&]() -> Routine {
        co_await seconds(1.0f);
        hits.push_back("game@" + std::to_string(Time::frameCount()));
    };
    auto real = [&]() -> Routine {
        co_await realSeconds(1.0f);
        hits.push_back("real@" + std::to_string(Time::frameCount()));
    };
    Time::setTimeScale(0.5f);
    host->startRoutine(game());
    host->startRoutine(real());
    engine.runFrames(130);
    // real time reaches 1 s at frame 60; half-speed game time reaches 1 s at frame 120
    EXPECT_EQ(hits, (std::vector<std::string>{"real@60", "game@120"}));
}

TEST_F(RoutineTest, StopEndsARoutineAndNestedRoutinesRunAsSubSteps) {
    std::vector<int> seen;
    auto child = [&](int v) -> Routine {
        seen.push_back(v);
        co_await nextFrame();
        seen.push_back(v + 1);
    };
    auto parent = [&]() -> Routine {
        co_await child(10);
        co_await child(20);
        for (;;) {
            seen.push_back(0);
            co_await nextFrame();
        }
    };
    auto h = host->startRoutine(parent());
    // Frame 1 gives 11 and 20, frame 2 gives 21 and 0, frame 3 gives 0: a child that finishes
    // hands control back to its parent within the same frame.
    engine.runFrames(3);
    // 10 ran inside startRoutine; each frame then resumes one step
    EXPECT_EQ(seen, (std::vector<int>{10, 11, 20, 21, 0, 0}));
    h.stop();
    EXPECT_FALSE(h.running());
    engine.runFrames(3);
    // The endless loop would have added three more entries had the stop not held.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(RoutineTest, RoutinesEndWithTheirComponentOrDeactivation) {
    int ticks = 0;
    auto forever = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    };
    auto h1 = host->startRoutine(forever());
    host->gameObject().setActive(false);
    // Deactivation ends the routine at once, with no frame in between; the destruction below is
    // checked only after a frame.
    EXPECT_FALSE(h1.running());
    EXPECT_FALSE(host->startRoutine(forever()).running()) << "an inactive object starts nothing";
    host->gameObject().setActive(true);
    auto h2 = host->startRoutine(forever());
    engine.scene().destroy(&host->gameObject());
    engine.frame();
    EXPECT_FALSE(h2.running());
    // Sampled after the frame that follows destroy(), so any later tick could only come from a
    // routine that outlived its component.
    const int after = ticks;
    engine.runFrames(2);
    EXPECT_EQ(ticks, after);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    LogCapture capture;
    auto bad = []() -> Routine {
        // Waiting first makes the throw happen while the engine runs a frame, not inside
        // startRoutine.
        co_await nextFrame();
        throw std::runtime_error("routine fault");
    };
    auto h = host->startRoutine(bad());
    auto good = host->startRoutine(steps());
    engine.runFrames(2);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(capture.contains("routine fault"));
    // All three steps logged: the routine started after the faulty one still got both its resumes.
    EXPECT_EQ(log.size(), 3u);
    (void)good;
}

}  // namespace
