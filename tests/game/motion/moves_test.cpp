// Moves: which properties move, where they start, where they land, timing, stop and chaining.
#include "game/motion/moves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/motion/move.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Fixture with one target under a parent that stands at x = 100, so a world position and a local
// position never read the same by accident: local (1, 2, 3) is world (101, 2, 3). The raw pointers
// refer to objects the scene created and can destroy, so a test that destroys one must not use its
// pointer afterwards.
class MovesTest : public ::testing::Test {
protected:
    void SetUp() override {
        moves = engine.scene().createObject("moves")->addComponent<Velmora_Moves>();
        parent = engine.scene().createObject("parent");
        parent->transform().setPosition({100, 0, 0});
        target = engine.scene().createObject("target", &parent->transform());
        rect = target->addComponent<engine::RectTransform>();
        engine.runFrames(1);  // a frame time of 1/60 from here on
    }

    // Creating the move captures the target's values at that moment, so anything a test wants
    // captured must be set on the target before this call. The shared_ptr matters too: run()
    // refuses a move that has no shared owner.
    std::shared_ptr<Velmora_Move> move(float animTime = 0.5f) {
        auto m = Velmora_Move::create(target);
        m->animTime = animTime;
        return m;
    }
    Vec3 position() const { return target->transform().position(); }

    engine::Engine engine;
    Velmora_Moves* moves = nullptr;
    engine::GameObject* parent = nullptr;
    engine::GameObject* target = nullptr;
    engine::RectTransform* rect = nullptr;
};

TEST_F(MovesTest, InstanceIsTheLiveComponent) {
    EXPECT_EQ(Velmora_Moves::instance, moves);
    // Immediate destruction is needed because the next line reads the static pointer without
    // running a frame.
    engine.scene().destroyImmediate(&moves->gameObject());
    EXPECT_EQ(Velmora_Moves::instance, nullptr);
}

// Start and end are both filled from the object, so a fresh move changes nothing until the caller
// edits an end value. World x is the parent's 100 plus the local 1.
TEST_F(MovesTest, ConstructionCapturesCurrentValuesAsStartAndEnd) {
    target->transform().setLocalPosition({1, 2, 3});
    target->transform().setLocalScale({2, 2, 2});
    rect->anchoredPosition = {5, 6};
    rect->sizeDelta = {40, 30};
    auto m = move();
    EXPECT_EQ(m->obj.startPosition, Vec3(101, 2, 3));
    EXPECT_EQ(m->obj.endPosition, Vec3(101, 2, 3));
    EXPECT_EQ(m->obj.startLocalPosition, Vec3(1, 2, 3));
    EXPECT_EQ(m->obj.endScale, Vec3(2));
    EXPECT_EQ(m->VelmoraRect.rect, rect);
    EXPECT_EQ(m->VelmoraRect.endPosition, Vec2(5, 6));
    EXPECT_EQ(m->VelmoraRect.startSize, Vec2(40, 30));
    EXPECT_FALSE(m->action.running());
}

// A move with nothing to change still works as a timer. The delay of 0.25 and the time of 0.5 add
// up to 0.75 seconds, so the callback is absent at 0.7 and present at 0.8.
TEST_F(MovesTest, UnchangedMoveStillWaitsItsDelayLastsItsTimeAndCallsBack) {
    auto m = move(0.5f);
    m->delay = 0.25f;
    int calls = 0;
    m->callback.add([&] { ++calls; });
    m->run();
    engine.simulate(0.7);
    EXPECT_EQ(calls, 0);
    engine.simulate(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(position(), Vec3(100, 0, 0));
    EXPECT_FALSE(m->worldPos || m->localPos || m->scale || m->anchPos || m->anchMin || m->anchMax ||
                 m->pivot || m->size);
    // One more second shows that the callback is not repeated.
    engine.simulate(1.0);
    EXPECT_EQ(calls, 1);
}

// The type only selects which kind of position may move: world, local, anchored or none. Scale,
// anchors, pivot and size move under whichever type the table pairs them with.
TEST_F(MovesTest, WhichPropertiesMoveUnderWhichType) {
    enum Change { World, Local, Scale, Anchored, AnchMin, AnchMax, Pivot, Size };
    struct Case {
        const char* what;
        Velmora_MoveType type;
        Change change;
        bool moves;
    };
    using T = Velmora_MoveType;
    const Case cases[] = {
        {"world under WORLD", T::WORLD, World, true},
        {"local under WORLD", T::WORLD, Local, false},
        {"local under LOCAL", T::LOCAL, Local, true},
        {"world under LOCAL", T::LOCAL, World, false},
        {"world under NONE", T::NONE, World, false},
        {"world under ANCHORED", T::ANCHORED, World, false},
        {"scale under NONE", T::NONE, Scale, true},
        {"scale under ANCHORED", T::ANCHORED, Scale, true},
        {"anchored under ANCHORED", T::ANCHORED, Anchored, true},
        {"anchored under WORLD", T::WORLD, Anchored, false},
        {"anchored under NONE", T::NONE, Anchored, false},
        {"anchor min under NONE", T::NONE, AnchMin, true},
        {"anchor max under LOCAL", T::LOCAL, AnchMax, true},
        {"pivot under WORLD", T::WORLD, Pivot, true},
        {"size under NONE", T::NONE, Size, true},
    };
    for (const Case& c : cases) {
        // The cases share one target, so each property is put back before move() captures it.
        // Otherwise the result of one case would become the start of the next. Local zero is world
        // (100, 0, 0), the value the check below compares with.
        target->transform().setLocalPosition(Vec3(0));
        target->transform().setLocalScale(Vec3(1));
        rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
        rect->anchoredPosition = Vec2(0);
        rect->sizeDelta = Vec2(100);
        auto m = move(0.2f);
        m->VelmoraMoveType = c.type;
        // Each case edits a single end value, so any movement can be put down to that property.
        switch (c.change) {
            case World:
                m->obj.endPosition = {110, 0, 0};
                break;
            case Local:
                m->obj.endLocalPosition = {0, 10, 0};
                break;
            case Scale:
                m->obj.endScale = {3, 3, 3};
                break;
            case Anchored:
                m->VelmoraRect.endPosition = {50, 50};
                break;
            case AnchMin:
                m->VelmoraRect.endAnchMin = {0, 0};
                break;
            case AnchMax:
                m->VelmoraRect.endAnchMax = {1, 1};
                break;
            case Pivot:
                m->VelmoraRect.endPivot = {0, 1};
                break;
            case Size:
                m->VelmoraRect.endSize = {10, 10};
                break;
        }
        m->run();
        engine.simulate(0.5);
        // Every property is compared, not just the edited one, so a false case also proves that
        // nothing else moved in its place.
        const bool moved = position() != Vec3(100, 0, 0) ||
                           target->transform().localScale() != Vec3(1) ||
                           rect->anchoredPosition != Vec2(0) || rect->anchorMin != Vec2(0.5f) ||
                           rect->anchorMax != Vec2(0.5f) || rect->pivot != Vec2(0.5f) ||
                           rect->sizeDelta != Vec2(100);
        EXPECT_EQ(moved, c.moves) << c.what;
    }
}

// The flags use a threshold of 1e-5. Near 100 a float has steps of about 7.6e-6, so for the world
// position both 5e-6 and 9e-6 round to one step, under the threshold, while 2e-5 rounds to three
// steps, about 2.3e-5, above it.
TEST_F(MovesTest, ChangesBelowOneHundredThousandthAreNoChange) {
    struct Case {
        float dx;
        bool flag;
    };
    for (const Case& c : {Case{0.0f, false}, Case{5e-6f, false}, Case{9e-6f, false},
                          Case{2e-5f, true}, Case{1.0f, true}}) {
        auto m = move();
        m->obj.endPosition = m->obj.startPosition + Vec3(c.dx, 0, 0);
        m->obj.endScale = m->obj.startScale + Vec3(0, c.dx, 0);
        m->VelmoraRect.endSize = m->VelmoraRect.startSize + Vec2(c.dx, 0);
        m->run();
        EXPECT_EQ(m->worldPos, c.flag) << c.dx;
        EXPECT_EQ(m->scale, c.flag) << c.dx;
        EXPECT_EQ(m->size, c.flag) << c.dx;
        // The next case captures the same object, so this motion is ended first.
        m->stop();
    }
}

// Order inside run(): the flags are decided by comparing the caller's start values with the end
// values, and only then are the start values read again from the object. Swapping the two would
// break both halves of this test.
TEST_F(MovesTest, FlagsComeFromTheCallersStartValuesBeforeTheyAreReRead) {
    // The caller says "no change" with its own start value: nothing moves, although the object
    // stands elsewhere.
    auto still = move();
    still->VelmoraMoveType = Velmora_MoveType::WORLD;
    still->obj.startPosition = still->obj.endPosition = {120, 0, 0};
    still->run();
    EXPECT_FALSE(still->worldPos);
    // The start value is read again even though the flag is false: the caller's 120 is replaced by
    // the object's real 100.
    EXPECT_EQ(still->obj.startPosition, Vec3(100, 0, 0));
    engine.simulate(1.0);
    EXPECT_EQ(position(), Vec3(100, 0, 0));

    // Captured at 100, the object is then put on the end value by hand: the flag is still set,
    // and the motion starts from where the object is now.
    auto m = move();
    m->VelmoraMoveType = Velmora_MoveType::WORLD;
    target->transform().setPosition({130, 0, 0});
    m->obj.endPosition = {130, 0, 0};
    m->run();
    EXPECT_TRUE(m->worldPos);
    EXPECT_EQ(m->obj.startPosition, Vec3(130, 0, 0));
    EXPECT_EQ(position(), Vec3(130, 0, 0));
}

// run() applies the first step itself, before any frame passes. With resetStartValues the caller's
// 103 is overwritten by the object's 100; without it 103 is kept, and the object jumps there at
// once.
TEST_F(MovesTest, FirstStepRunsInsideRunFromTheStartValues) {
    struct Case {
        bool reset;
        Vec3 firstPosition;
    };
    for (const Case& c : {Case{true, {100, 0, 0}}, Case{false, {103, 0, 0}}}) {
        // The previous case left the object at 110, so it goes back to world 100 before the next
        // capture.
        target->transform().setLocalPosition(Vec3(0));
        auto m = move(1.0f);
        m->VelmoraMoveType = Velmora_MoveType::WORLD;
        m->resetStartValues = c.reset;
        m->obj.startPosition = {103, 0, 0};
        m->obj.endPosition = {110, 0, 0};
        m->run();
        EXPECT_EQ(position(), c.firstPosition) << "reset " << c.reset;
        engine.simulate(1.1);
        EXPECT_EQ(position(), Vec3(110, 0, 0)) << "reset " << c.reset;
    }
}

// The step at parameter 0 happens inside run(), so 30 frames later the parameter is 30/60 and y is
// half of 60. The 70 frames in total pass the end, and the comparison is exact because the last
// step uses parameter 1 and not the overshot time.
TEST_F(MovesTest, StepsFollowElapsedTimeAndLandExactlyOnTheEnd) {
    auto m = move(1.0f);
    m->VelmoraMoveType = Velmora_MoveType::LOCAL;
    m->obj.endLocalPosition = {0, 60, 0};
    m->run();
    engine.runFrames(30);  // parameter 30/60
    EXPECT_NEAR(target->transform().localPosition().y, 30.0f, 1e-3f);
    engine.runFrames(40);
    EXPECT_EQ(target->transform().localPosition(), Vec3(0, 60, 0));
    EXPECT_FALSE(m->action.running());
}

// The curve maps time 0..1 to 0..0.5. Half the time gives 0.25, so x = 100 + 0.25 * 100 = 125. The
// last step takes the curve's value at one, 0.5, so the object rests at 150 and not at
// endPosition.
TEST_F(MovesTest, CurveShapesTheParameterAndTheLastStepLandsOnItsValueAtOne) {
    auto m = move(1.0f);
    m->VelmoraMoveType = Velmora_MoveType::WORLD;
    m->obj.endPosition = {200, 0, 0};
    m->curve = engine::AnimationCurve::linear(0, 0, 1, 0.5f);
    m->run();
    engine.runFrames(30);
    EXPECT_NEAR(position().x, 125.0f, 0.01f);
    engine.simulate(1.0);
    EXPECT_NEAR(position().x, 150.0f, 1e-4f);
}

TEST_F(MovesTest, AxisCurvesShapeEachAxisAndOvershootExtrapolates) {
    // This move only carries the axis curves for lerpCurved, so it needs neither a target nor a
    // shared owner.
    Velmora_Move m(nullptr);
    m.curveX = [](float f) { return f * f; };
    m.curveZ = [](float f) { return 1.0f - f; };
    // x uses 0.5 * 0.5 = 0.25, y has no curve and uses 0.5 directly, and z uses 1 - 0.5.
    EXPECT_EQ(Velmora_Moves::lerpCurved(Vec3(0), Vec3(10), 0.5f, m), Vec3(2.5f, 5, 5));
    // The factor is not clamped, which lets overshooting curves work: x uses 2.25, y uses 1.5 and
    // z uses -0.5.
    EXPECT_EQ(Velmora_Moves::lerpCurved(Vec3(0), Vec3(10), 1.5f, m), Vec3(22.5f, 15, -5));
    EXPECT_EQ(Velmora_Moves::lerpCurved(Vec3(2), Vec3(2), 0.3f, m), Vec3(2));
}

// Rectangle properties ignore curveX. With it the anchored x would be 0.25 * 100 = 25 at half
// time; the plain factor gives 50. The size goes from 100 to 200 and so reads 150.
TEST_F(MovesTest, RectangleMovesAreLinearWithoutAxisCurves) {
    auto m = move(1.0f);
    m->VelmoraMoveType = Velmora_MoveType::ANCHORED;
    m->curveX = [](float f) { return f * f; };
    m->VelmoraRect.endPosition = {100, 50};
    m->VelmoraRect.endSize = {200, 100};
    m->run();
    engine.runFrames(30);
    EXPECT_NEAR(rect->anchoredPosition.x, 50.0f, 1e-3f);
    EXPECT_NEAR(rect->sizeDelta.x, 150.0f, 1e-3f);
    engine.simulate(1.0);
    EXPECT_EQ(rect->anchoredPosition, Vec2(100, 50));
    EXPECT_EQ(rect->sizeDelta, Vec2(200, 100));
}

TEST_F(MovesTest, StopLeavesTheObjectWhereItIsAndSkipsTheCallback) {
    auto m = move(1.0f);
    m->VelmoraMoveType = Velmora_MoveType::WORLD;
    m->obj.endPosition = {200, 0, 0};
    int calls = 0;
    m->callback.add([&] { ++calls; });
    m->run();
    engine.simulate(0.5);
    // Stopping does not finish the move: there is no jump to the end value and no callback.
    m->stop();
    const Vec3 stopped = position();
    // Half of the way from 100 to 200 is about 150; the loose bound only shows that the motion was
    // well under way.
    EXPECT_GT(stopped.x, 140.0f);
    engine.simulate(1.0);
    EXPECT_EQ(position(), stopped);
    EXPECT_EQ(calls, 0);
}

// A move that never ran has no routine to end, and its stop() must not reach another move that is
// animating the same object.
TEST_F(MovesTest, StopOnANeverRunMoveTouchesNothing) {
    auto running = move(1.0f);
    running->obj.endScale = {2, 2, 2};
    running->run();
    auto idle = move();
    idle->stop();
    engine.simulate(1.1);
    EXPECT_EQ(target->transform().localScale(), Vec3(2));
}

TEST_F(MovesTest, RunningTwiceKeepsOnlyTheNewerHandle) {
    auto m = move(0.5f);
    m->obj.endScale = {2, 2, 2};
    int calls = 0;
    m->callback.add([&] { ++calls; });
    // The second run() overwrites the handle stored in the move, so this returned copy is the only
    // way left to reach the first routine.
    const engine::RoutineHandle first = m->run();
    m->run();
    // Only the newer routine ends here. The first one plays on and makes the single callback
    // counted below.
    m->stop();
    EXPECT_TRUE(first.running());
    engine.simulate(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(MovesTest, ChainedMoveStartsFromTheFirstMovesEndState) {
    auto first = move(0.3f);
    first->VelmoraMoveType = Velmora_MoveType::WORLD;
    first->obj.endPosition = {110, 0, 0};
    auto second = move(0.3f);  // captured at 100
    second->VelmoraMoveType = Velmora_MoveType::WORLD;
    second->obj.endPosition = {110, 10, 0};
    // The lambda captures the shared_ptr by value, so the second move stays alive for as long as
    // the callback holds it.
    first->callback.add([second] { second->start(); });
    first->run();
    engine.simulate(0.4);
    ASSERT_TRUE(second->action.running());
    // The second move captured x = 100 when it was created. Because the start is read again when
    // it starts, it continues from 110 instead of jumping back.
    EXPECT_EQ(second->obj.startPosition, Vec3(110, 0, 0));
    engine.simulate(0.5);
    EXPECT_EQ(position(), Vec3(110, 10, 0));
}

// The routine outlives its target: steps with no object are skipped, but the time still runs out
// and the callback comes, so a chain built on it does not hang. The target pointer must not be
// used after the destroy call.
TEST_F(MovesTest, DestroyedObjectIsSkippedAndTheCallbackStillComes) {
    auto m = move(0.5f);
    m->obj.endScale = {2, 2, 2};
    int calls = 0;
    m->callback.add([&] { ++calls; });
    m->run();
    engine.scene().destroy(target);
    engine.simulate(0.7);
    EXPECT_EQ(calls, 1);
}

// Dividing elapsed time by a duration of zero would give 0/0 on the first step. Instead run()
// places the object at the end value straight away and logs a line, and the callback still comes
// exactly once.
TEST_F(MovesTest, ZeroDurationJumpsToTheEndWithoutNaN) {
    engine::LogCapture log;
    auto m = move(0.0f);
    m->VelmoraMoveType = Velmora_MoveType::WORLD;
    m->obj.endPosition = {150, 0, 0};
    int calls = 0;
    m->callback.add([&] { ++calls; });
    m->run();
    EXPECT_EQ(position(), Vec3(150, 0, 0));
    engine.runFrames(2);
    EXPECT_EQ(position(), Vec3(150, 0, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.contains("no duration"));
}

TEST_F(MovesTest, MissingHostOrOwnerIsALogLineNotACrash) {
    engine::LogCapture log;
    Velmora_Move onStack(target);
    onStack.obj.endScale = {2, 2, 2};
    // run() needs a shared owner, which a move on the stack lacks, so it returns a handle that is
    // not running.
    EXPECT_FALSE(onStack.run().running());
    EXPECT_TRUE(log.contains("std::shared_ptr"));

    engine.scene().destroyImmediate(&moves->gameObject());
    auto m = move();
    m->obj.endScale = {2, 2, 2};
    EXPECT_FALSE(m->run().running());
    EXPECT_TRUE(log.contains("no Velmora_Moves"));
    // Neither refused run applied even its first step.
    EXPECT_EQ(target->transform().localScale(), Vec3(1));
}

// Asks for a next-frame call from inside update() or lateUpdate(), so the test can place the
// request at different points within a frame.
class DelaySpy : public engine::Component {
public:
    bool inUpdate = false, inLateUpdate = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;  // frame asked, frame called

protected:
    void update() override {
        if (inUpdate) ask();
    }
    void lateUpdate() override {
        if (inLateUpdate) ask();
    }

private:
    void ask() {
        // Clearing the flags makes each arming ask only once; otherwise every later frame would
        // add another request.
        inUpdate = inLateUpdate = false;
        const std::uint64_t asked = engine::Time::frameCount();
        Velmora_Moves::instance->executeWithDelay([this, asked] {
            calls.push_back({asked, engine::Time::frameCount()});
        });
    }
};

// Requests come from update, from lateUpdate and from between frames. Each must be served in the
// frame right after the one it was asked in, wherever in the frame that was.
TEST_F(MovesTest, NextFrameCallNeverRunsInTheFrameItWasAskedIn) {
    auto* spy = engine.scene().createObject("spy")->addComponent<DelaySpy>();
    engine.runFrames(1);
    spy->inUpdate = true;
    engine.runFrames(3);
    spy->inLateUpdate = true;
    engine.runFrames(3);
    const std::uint64_t outside = engine::Time::frameCount();
    std::uint64_t calledAt = 0;
    moves->executeWithDelay([&] { calledAt = engine::Time::frameCount(); });
    EXPECT_EQ(calledAt, 0u);
    engine.runFrames(2);
    // Without this size check the loop below would pass on an empty list.
    ASSERT_EQ(spy->calls.size(), 2u);
    for (const auto& [asked, called] : spy->calls) EXPECT_EQ(called, asked + 1);
    EXPECT_EQ(calledAt, outside + 1);
}

// Each call must come no earlier than its delay and less than one and a half frames after it: for
// 0.1 that means before 0.125. A delay of zero still waits for a later frame.
TEST_F(MovesTest, TimedCallWaitsItsGameSeconds) {
    for (float delay : {0.0f, 0.1f, 0.5f, 1.0f}) {
        const float asked = engine::Time::time();
        // Game time is not negative here, so -1 marks a call that never came.
        float calledAt = -1;
        moves->executeWithDelay([&] { calledAt = engine::Time::time(); }, delay);
        engine.simulate(delay + 0.05);
        ASSERT_GE(calledAt, 0.0f) << delay;
        EXPECT_GE(calledAt - asked, delay - 1e-4f) << delay;
        EXPECT_GT(calledAt, asked) << "same frame for " << delay;
        EXPECT_LT(calledAt - asked, delay + 1.5f / 60.0f) << delay;
    }
}

// The handlers are taken when the call is asked for, so the third one, added before the frame
// runs, is not called.
TEST_F(MovesTest, DelayedEventCallsEveryHandlerItHadWhenAsked) {
    Velmora_NoParam event;
    std::vector<int> calls;
    event.add([&] { calls.push_back(1); });
    event.add([&] { calls.push_back(2); });
    moves->executeWithDelay(event);
    event.add([&] { calls.push_back(3); });
    engine.runFrames(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(MovesTest, TimedCallRunsOnScaledTimeAndNotAtAllOnceStopped) {
    engine::Time::setTimeScale(0.5f);
    bool called = false;
    moves->executeWithDelay([&] { called = true; }, 0.5f);
    // simulate() counts unscaled seconds: at half speed 0.9 is 0.45 game seconds, short of the 0.5
    // delay, and the further 0.2 brings it to 0.55.
    engine.simulate(0.9);
    EXPECT_FALSE(called);
    engine.simulate(0.2);
    EXPECT_TRUE(called);
    // The scale is set through a static call, so it is put back before the second half of the test
    // relies on normal time.
    engine::Time::setTimeScale(1.0f);

    bool stoppedCalled = false;
    // Both forms are covered, the next-frame call and the timed one: stopping the returned handle
    // cancels the call.
    engine::RoutineHandle h = moves->executeWithDelay([&] { stoppedCalled = true; });
    h.stop();
    engine::RoutineHandle t = moves->executeWithDelay([&] { stoppedCalled = true; }, 0.1f);
    t.stop();
    engine.simulate(0.5);
    EXPECT_FALSE(stoppedCalled);
}

}  // namespace
