// The hole's way across a platform, planned on hand-made views: nearest Kill object first,
// detours that keep the rim clear of Save objects, objects out of reach, and objects already on
// their way down.
#include "game/tools/hole_planner.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec2;
using Target = Velmora_PlatformView::Target;

// Plans the hole's way on small hand-made views and judges each plan by measuring it against the
// same view. A view holds the hole, its limits, the Kill objects and the Save footprints, and the
// planner answers with a target id and a list of waypoints. Target 0 means that no object is aimed
// at, though the path may still hold a stroke away from a Save object. A good end has the Kill
// object's edge well inside the rim, and a good way keeps the rim clear of the Save objects.
constexpr float kRadius = 0.272f;

Velmora_PlatformView platform(Vec2 hole = {0, -1.5f}) {
    Velmora_PlatformView v;
    v.hole = hole;
    v.holeRadius = kRadius;
    v.limitMin = {-1, -2};
    v.limitMax = {1, 2};
    return v;
}

// Returns the stored element so that a test can change its state afterwards. The reference points
// into the kills vector, so adding another object may leave it dangling. Ids start at 1, because 0
// stands for no target.
Target& kill(Velmora_PlatformView& v, std::uint64_t id, Vec2 at, float radius = 0.1f) {
    Target t;
    t.id = id;
    t.centre = at;
    t.footprint.addCircle(at, radius);
    v.kills.push_back(t);
    return v.kills.back();
}

void save(Velmora_PlatformView& v, Vec2 at, float radius = 0.1f) {
    Velmora_Footprint f;
    f.addCircle(at, radius);
    v.saves.push_back(f);
}

// The least clearance along the whole way, from the hole through every waypoint.
float leastClearance(const Velmora_PlatformView& v, const std::vector<Vec2>& path) {
    // The start counts too, so an empty path yields the clearance where the hole stands.
    float least = v.clearance(v.hole);
    Vec2 from = v.hole;
    for (const Vec2& to : path) {
        // Each leg is sampled at 201 points, both ends included; on a leg 2 long that is one every
        // 0.01.
        for (int s = 0; s <= 200; ++s)
            least = std::min(least, v.clearance(from + (to - from) * (s / 200.0f)));
        from = to;
    }
    return least;
}

TEST(HolePlannerTest, GoesStraightToTheNearestKillObjectAndEndsOverIt) {
    auto v = platform();
    kill(v, 1, {0.8f, 1.5f});
    // About 1.5 from the hole, against 3.1 for the first object. It is added second, so taking the
    // first in the list would fail.
    kill(v, 2, {-0.2f, 0.0f});
    Velmora_HolePlanner planner;
    const auto plan = planner.plan(v);
    EXPECT_EQ(plan.target, 2u);
    ASSERT_EQ(plan.path.size(), 1u) << "nothing in the way: one stroke";
    // The object's edge must be inside the rim by at least the bite, so the hole need not be
    // centred on it.
    EXPECT_LE(v.kills[1].footprint.distanceTo(plan.path.back()), kRadius - planner.settings().bite);
}

TEST(HolePlannerTest, DetoursAroundASaveObjectWithTheMarginKept) {
    auto v = platform();
    // Sits right on the line from the hole at (0, -1.5) to the Kill object.
    save(v, {0, -0.5f}, 0.15f);
    kill(v, 1, {0, 0.6f});
    Velmora_HolePlanner planner;
    const auto plan = planner.plan(v);
    ASSERT_EQ(plan.target, 1u);
    EXPECT_GE(plan.path.size(), 2u) << "the straight stroke runs over the Save object";
    // The way between waypoints is held to half the margin only, while the tests that check a
    // resting place ask for all of it.
    EXPECT_GE(leastClearance(v, plan.path), planner.settings().margin * 0.5f);
    EXPECT_LE(v.kills[0].footprint.distanceTo(plan.path.back()), kRadius - planner.settings().bite);
}

TEST(HolePlannerTest, TakesAKillObjectThatHugsASaveObjectFromWhereTheRimStaysClear) {
    auto v = platform();
    kill(v, 1, {0, 0.5f});
    save(v, {0.25f, 0.5f});
    Velmora_HolePlanner planner;
    const auto plan = planner.plan(v);
    // Checks the setup itself: 0.25 between the centres, less 0.1 for the Save object and 0.272
    // for the hole, is about -0.12.
    ASSERT_LT(v.clearance(v.kills[0].centre), 0)
        << "over its centre the rim would touch the Save object";
    ASSERT_EQ(plan.target, 1u);
    EXPECT_GE(v.clearance(plan.path.back()), planner.settings().margin);
    EXPECT_LE(v.kills[0].footprint.distanceTo(plan.path.back()), kRadius - planner.settings().bite);
    EXPECT_GE(leastClearance(v, plan.path), planner.settings().margin * 0.5f);
}

TEST(HolePlannerTest, AKillObjectFencedInBySaveObjectsIsLeftForOneThatCanBeReached) {
    auto v = platform();
    kill(v, 1, {0, 0});
    for (int i = 0; i < 12; ++i) {
        // Neighbours on the ring are about 0.26 apart and 0.24 wide, which leaves gaps of 0.02 for
        // a hole 0.54 across. The hole would fit at the middle, so it is the way in that is
        // missing.
        const float a = 6.2831853f * i / 12;
        save(v, Vec2(std::cos(a), std::sin(a)) * 0.5f, 0.12f);
    }
    Velmora_HolePlanner planner;
    EXPECT_EQ(planner.plan(v).target, 0u) << "the fence leaves no way in";
    EXPECT_TRUE(planner.plan(v).path.empty());
    kill(v, 2, {0.8f, 1.6f});
    EXPECT_EQ(planner.plan(v).target, 2u);
}

TEST(HolePlannerTest, SkippedObjectsAreLeftAlone) {
    auto v = platform();
    kill(v, 1, {0, -0.8f});
    kill(v, 2, {0.5f, 1.0f});
    Velmora_HolePlanner planner;
    EXPECT_EQ(planner.plan(v).target, 1u);
    // The set names ids to pass over. Object 1 is much the nearer, 0.7 against 2.5, so only the
    // skip can make 2 the target.
    EXPECT_EQ(planner.plan(v, 0, {1}).target, 2u);
}

TEST(HolePlannerTest, ObjectsOnTheirWayDownAreLeftUntilTheyStick) {
    struct Case {
        const char* what;
        bool released, sunk;
        float releasedFor;
        bool aimed;
    };
    const Case cases[] = {
        {"standing", false, false, 0, true},
        {"sunk below the surface, falling freely", false, true, 0, false},
        {"just released", true, true, 0.2f, false},
        {"released long ago and still there", true, true, 3.0f, true},
    };
    for (const Case& c : cases) {
        auto v = platform();
        Target& t = kill(v, 1, {0.3f, 0.5f});
        t.released = c.released;
        t.sunk = c.sunk;
        t.releasedFor = c.releasedFor;
        Velmora_HolePlanner planner;
        const auto plan = planner.plan(v);
        EXPECT_EQ(plan.target != 0, c.aimed) << c.what;
        // A standing object needs only the bite, so the stricter check on the centre is for
        // released ones.
        if (c.aimed && c.released) {
            EXPECT_LE(glm::length(plan.path.back() - t.centre), planner.settings().centreReach)
                << "a stuck object is taken by bringing the hole's centre over it";
        }
    }
}

TEST(HolePlannerTest, AStuckObjectNearASaveObjectIsApproachedAsFarAsIsSafe) {
    auto v = platform({0.0f, 0.3f});
    Target& t = kill(v, 1, {0.0f, 0.48f});  // in the hole's shaft, at its rim
    t.released = t.sunk = true;
    t.releasedFor = 5;
    save(v, {0.0f, 0.8f}, 0.1f);  // the hole's centre can come no nearer than 0.4 to it
    Velmora_HolePlanner planner;
    const auto plan = planner.plan(v);
    ASSERT_EQ(plan.target, 1u);
    // The hole starts 0.18 from the object and can get to about 0.08. The 0.015 asks for a real
    // step closer, not for the centre to arrive.
    EXPECT_LT(glm::length(plan.path.back() - t.centre), glm::length(v.hole - t.centre) - 0.015f);
    EXPECT_GE(v.clearance(plan.path.back()), planner.settings().margin);
}

TEST(HolePlannerTest, TooCloseToASaveObjectTheFirstStrokeLeadsStraightOut) {
    auto v = platform({0, 0});
    save(v, {kRadius + 0.1f + 0.01f, 0});  // the rim 1 cm from it
    kill(v, 1, {0, 1.5f});
    Velmora_HolePlanner planner;
    const auto plan = planner.plan(v);
    // The way out comes alone and without a target, so target 0 must not be read as an empty path.
    EXPECT_EQ(plan.target, 0u);
    ASSERT_EQ(plan.path.size(), 1u);
    EXPECT_GE(v.clearance(plan.path[0]), planner.settings().margin);
    // The hole stands at the origin, so the waypoint's length is the distance moved.
    EXPECT_LT(glm::length(plan.path[0]), 0.1f) << "the nearest clear place, not a far one";
}

TEST(HolePlannerTest, StrokeClearMeasuresTheWholeStroke) {
    auto v = platform({0, 0});
    save(v, {0, 1}, 0.1f);
    EXPECT_TRUE(Velmora_HolePlanner::strokeClear(v, {-0.8f, 0}, {0.8f, 0}, 0.03f));
    // Both ends are about 0.57 clear of the object, so testing the ends alone would let this
    // stroke through.
    EXPECT_FALSE(Velmora_HolePlanner::strokeClear(v, {-0.8f, 1.5f}, {0.8f, 0.5f}, 0.03f))
        << "the middle of the stroke passes over the Save object";
    // The end is 0.38 from the object's centre; less 0.1 and 0.272 that leaves 0.008, under the
    // 0.03 asked for.
    EXPECT_FALSE(Velmora_HolePlanner::strokeClear(v, {0, 0}, {0, 0.62f}, 0.03f))
        << "the end comes too close";
}

}  // namespace
