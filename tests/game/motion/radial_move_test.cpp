// Radial moves (one angle convention: anchor + (r cos a, -r sin a)) and move animations.
#include "game/motion/radial_move.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/motion/move.h"
#include "game/motion/move_animation.h"
#include "game/motion/moves.h"

namespace {

using engine::Vec3;
constexpr float pi = glm::pi<float>();

// The anchor stands off the origin and at z = 5, so code that mixes up an offset from the anchor
// with a world position gives visibly wrong numbers.
class RadialMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.scene().createObject("moves")->addComponent<Velmora_Moves>();
        anchor = engine.scene().createObject("anchor");
        anchor->transform().setPosition({10, 20, 5});
        body = engine.scene().createObject("body");
        engine.runFrames(1);
    }
    // Takes an offset from the anchor, not a world position: (2, 0) puts the body at (12, 20, 5).
    void placeBody(float x, float y) {
        body->transform().setPosition(anchor->transform().position() + Vec3(x, y, 0));
    }
    Vec3 offset() const { return body->transform().position() - anchor->transform().position(); }

    engine::Engine engine;
    engine::GameObject* anchor = nullptr;
    engine::GameObject* body = nullptr;
};

// Angles grow clockwise with y pointing up and are measured within one turn from zero. A body at
// (0, -2) has range 2 and angle pi / 2, since (2 cos a, -2 sin a) = (0, -2); one at (0, 1) has 3
// pi / 2, not -pi / 2.
TEST_F(RadialMoveTest, ConstructionAndSetEndMeasureAnglesTheSameWay) {
    struct Case {
        float x, y, range, angle;
    };
    const Case cases[] = {
        {2, 0, 2, 0},
        {0, -2, 2, pi / 2},
        {-3, 0, 3, pi},
        {0, 1, 1, 3 * pi / 2},
        {1, -1, std::sqrt(2.0f), pi / 4},
    };
    for (const Case& c : cases) {
        placeBody(c.x, c.y);
        Velmora_RadialMove m(body, anchor);
        EXPECT_NEAR(m.startRange, c.range, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(m.startAngle, c.angle, 1e-5f) << c.x << "," << c.y;
        // A fresh move ends where it starts, so it makes no turn until an end is set.
        EXPECT_EQ(m.endAngle, m.startAngle);
        // Measuring needs only the anchor, so a move without a body can still take its start and
        // end from points.
        Velmora_RadialMove other(nullptr, anchor);
        other.setEnd(body->transform().position());
        other.setStart(body->transform().position());
        EXPECT_NEAR(other.endAngle, c.angle, 1e-5f);
        EXPECT_NEAR(other.startRange, c.range, 1e-5f);
        // Placing at the measured polar coordinates returns to the object's own place.
        m.place(m.startRange, m.startAngle);
        EXPECT_NEAR(offset().x, c.x, 3e-3f);
        EXPECT_NEAR(offset().y, c.y, 3e-3f);
    }
}

// The end angle is shifted by a full turn only when it lies on the wrong side of the start.
// Clockwise from 2 to 1 becomes 1 + 2 pi, a sweep of about 5.28; counter-clockwise from 1 to 2
// becomes 2 - 2 pi. Equal angles stay equal and do not become a full turn.
TEST_F(RadialMoveTest, DirectionPutsTheEndAngleOnItsSide) {
    struct Case {
        float start, end;
        Velmora_RotationDirection d;
        float expectedEnd;
    };
    using D = Velmora_RotationDirection;
    const Case cases[] = {
        {1, 2, D::Clockwise, 2},
        {2, 1, D::Clockwise, 1 + 2 * pi},
        {1, 2, D::CounterClockwise, 2 - 2 * pi},
        {2, 1, D::CounterClockwise, 1},
        {1, 1, D::Clockwise, 1},
        {1, 1, D::CounterClockwise, 1},
    };
    for (const Case& c : cases) {
        Velmora_RadialMove m(nullptr, anchor);
        m.startAngle = c.start;
        m.endAngle = c.end;
        m.setDirection(c.d);
        EXPECT_FLOAT_EQ(m.endAngle, c.expectedEnd);
        EXPECT_EQ(m.direction, c.d);
    }
}

TEST_F(RadialMoveTest, QuarterTurnsGoRoundTheChosenSideAndEndOnTheTarget) {
    struct Case {
        Velmora_RotationDirection d;
        float midYSign;  // the half-way point lies below (clockwise) or above the anchor
    };
    for (const Case& c : {Case{Velmora_RotationDirection::Clockwise, -1},
                          Case{Velmora_RotationDirection::CounterClockwise, 1}}) {
        placeBody(2, 0);
        auto m = Velmora_RadialMove::create(body, anchor);
        // The end has to be set before the direction, because setDirection() adjusts the end angle
        // that is already there. Here that angle is pi, which counter-clockwise turns into -pi.
        m->setEnd(anchor->transform().position() + Vec3(-2, 0, 0));
        m->setDirection(c.d);
        m->animTime = 1.0f;
        m->start();
        engine.runFrames(30);
        EXPECT_NEAR(glm::length(glm::vec2(offset())), 2.0f, 0.01f);
        // Half-way the angle is pi / 2 or -pi / 2, so y is -2 or +2 relative to the anchor.
        EXPECT_NEAR(offset().y, 2.0f * c.midYSign, 0.05f);
        // placeBody() left the body at the anchor's z of 5, so the zero here comes from the radial
        // placement, which does not keep depth.
        EXPECT_EQ(body->transform().position().z, 0.0f);
        engine.simulate(1.0);
        EXPECT_NEAR(offset().x, -2.0f, 1e-3f);
        EXPECT_NEAR(offset().y, 0.0f, 3e-3f);
    }
}

TEST_F(RadialMoveTest, RangeCurveAndDelayShapeTheRun) {
    placeBody(1, 0);
    auto m = Velmora_RadialMove::create(body, anchor);
    // Only the range changes, from 1 to 3 at angle zero. The delay and the run take half a second
    // each, so the move is over at 1.0 and the last check comes at 1.1.
    m->endRange = 3;
    m->curveRange = engine::AnimationCurve::linear(0, 0, 1, 1);
    m->animTime = 0.5f;
    m->delay = 0.5f;
    m->start();
    engine.simulate(0.4);
    // The z of zero matters too: a placement would set the body's z to 0 and make this offset -5.
    EXPECT_EQ(offset(), Vec3(1, 0, 0));  // not placed before the delay is over
    engine.simulate(0.7);
    EXPECT_NEAR(offset().x, 3.0f, 1e-4f);
}

TEST_F(RadialMoveTest, VanishedObjectOrMissingHostIsHarmless) {
    auto m = Velmora_RadialMove::create(body, anchor);
    m->endAngle = pi;
    m->animTime = 0.2f;
    m->start();
    // The anchor goes away in the middle of the run, and the remaining steps have to cope without
    // it. The pointer is not used again, which is why the next move gets a null anchor.
    engine.scene().destroy(anchor);
    engine.simulate(0.5);
    engine::LogCapture log;
    Velmora_RadialMove onStack(body, nullptr);
    EXPECT_FALSE(onStack.start().running());
    EXPECT_TRUE(log.contains("std::shared_ptr"));
}

// One call starts both moves, so they share each frame's time and their scales match exactly
// half-way, at about 2 on the way from 1 to 3.
TEST_F(RadialMoveTest, AnimationStartsEveryMoveInOneFrameAndStopsThemAll) {
    engine::GameObject* other = engine.scene().createObject("other");
    Velmora_MoveAnimation animation;
    EXPECT_TRUE(animation.moves.empty());
    for (engine::GameObject* o : {body, other}) {
        auto m = Velmora_Move::create(o);
        m->obj.endScale = Vec3(3);
        m->animTime = 1.0f;
        // The local shared_ptr ends with each pass of the loop, so the animation must share
        // ownership to keep the move alive until it is started.
        animation.addSubAnimation(m);
    }
    animation.startAnimation();
    for (const auto& m : animation.moves) EXPECT_TRUE(m->action.running());
    engine.simulate(0.5);
    EXPECT_EQ(body->transform().localScale(), other->transform().localScale());
    // Both objects must freeze at the same value, which shows that the stop reaches each move and
    // not just the first.
    animation.stopAnimation();
    const Vec3 stopped = body->transform().localScale();
    engine.simulate(1.0);
    EXPECT_EQ(body->transform().localScale(), stopped);
    EXPECT_EQ(other->transform().localScale(), stopped);
}

}  // namespace
