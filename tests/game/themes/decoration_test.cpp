// The scenery's small components: the random placement, the spawner, the variant counter, the
// meteor's tumble, and the bonus levels' sparkle bursts from their pool.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/render/particle_system.h"
#include "game/core/coin.h"
#include "game/core/game_config.h"
#include "game/game_fixture.h"
#include "game/hole/pool.h"
#include "game/hole/pool_controller.h"
#include "game/themes/meteor.h"
#include "game/themes/randomizer.h"
#include "game/themes/rotate.h"
#include "game/themes/sparkler.h"
#include "game/themes/theme_spawner.h"
#include "game/themes/variant.h"

namespace {

using engine::Vec3;

TEST(Randomizer, EqualEndsPlaceExactlyAndEveryDrawStaysInItsRange) {
    gametest::HoleContext ctx;
    // A fixed seed makes the fifty draws the same on each run.
    engine::Random::seed(3);
    for (int i = 0; i < 50; ++i) {
        auto* r = ctx.build<Velmora_Randomizer>(ctx.object("prop"), [](Velmora_Randomizer& c) {
            // The values are pairs of ends: x from -1 to 1, y fixed at 2, z from 0 to 0.5, then
            // three pairs of angles with the y turn fixed at 30 degrees, and last the scale from
            // 0.5 to 1.5.
            c.data = {-1, 1, 2, 2, 0, 0.5f, 0, 0, 30, 30, -10, 10, 0.5f, 1.5f};
        });
        ctx.frame();
        const engine::Transform& t = r->transform();
        EXPECT_FLOAT_EQ(t.localPosition().y, 2);
        EXPECT_GE(t.localPosition().x, -1);
        EXPECT_LE(t.localPosition().x, 1);
        EXPECT_GE(t.localPosition().z, 0);
        EXPECT_LE(t.localPosition().z, 0.5f);
        EXPECT_NEAR(t.localEulerAngles().y, 30, 1e-3f);
        const Vec3 s = t.localScale();
        // The three axes are compared exactly: one scale is drawn and used for all of them, so the
        // prop keeps its proportions.
        EXPECT_TRUE(s.x >= 0.5f && s.x <= 1.5f && s.x == s.y && s.y == s.z);
    }
}

TEST(ThemeSpawner, OneTemplateAlwaysComesAtThreeAndAHalfTimesTheDrawnScale) {
    gametest::HoleContext ctx;
    engine::Template prop("prop", [](engine::GameObject&) {});
    for (int i = 0; i < 10; ++i) {
        engine::GameObject* slot = ctx.object("slot");
        ctx.object("placeholder", Vec3(0), &slot->transform());
        ctx.build<Velmora_ThemeSpawner>(slot, [&](Velmora_ThemeSpawner& s) {
            s.objs = {prop};
            s.data.sMin = 0.2f;
            s.data.sMax = 0.4f;
            // Equal ends fix x at 1.5, and the check below expects exactly that: the factor of 3.5
            // applies to the scale and not to the position.
            s.data.xMin = s.data.xMax = 1.5f;
        });
        ctx.frame();  // starts, and the placeholder goes at the end of the frame
        // One child means both that the placeholder has gone and that a single copy has taken its
        // place.
        ASSERT_EQ(slot->transform().childCount(), 1);
        const engine::Transform* copy = slot->transform().child(0);
        EXPECT_EQ(copy->gameObject().name, "prop");
        EXPECT_FLOAT_EQ(copy->localPosition().x, 1.5f);
        // A drawn scale of 0.2 to 0.4 becomes 0.7 to 1.4; the small margin is for float rounding.
        EXPECT_GE(copy->localScale().x, 0.2f * 3.5f - 1e-5f);
        EXPECT_LE(copy->localScale().x, 0.4f * 3.5f + 1e-5f);
    }
}

// Builds the piece without its Variant component, so that each test decides when that is added and
// the counter moves.
engine::GameObject* variantPiece(gametest::HoleContext& ctx, int children) {
    engine::GameObject* o = ctx.object("variant");
    for (int i = 0; i < children; ++i) ctx.object("version", Vec3(0), &o->transform());
    return o;
}

// Gives the index of the only active child. Any other number of them gives a negative value that
// tells how many: none gives -1, two give -3. It can therefore never pass for a valid index.
int shownChild(engine::GameObject* o) {
    int shown = -1, count = 0;
    for (int i = 0; i < o->transform().childCount(); ++i)
        if (o->transform().child(i)->gameObject().activeSelf()) shown = i, ++count;
    return count == 1 ? shown : -count - 1;
}

TEST(Variant, ThreePiecesOfFourWithOffsetTwoAllShowTheirSecondChild) {
    gametest::HoleContext ctx;
    // Offset and index are static and outlive a scene, so each test sets them rather than take
    // what an earlier one left.
    Velmora_Variant::Offset = 2;
    Velmora_Variant::index = 2;
    std::vector<engine::GameObject*> pieces;
    ctx.scene().beginBuild();  // a scene's variants are all created before any of them starts
    for (int i = 0; i < 3; ++i) {
        pieces.push_back(variantPiece(ctx, 4));
        pieces.back()->addComponent<Velmora_Variant>();
    }
    ctx.scene().endBuild();
    // Creating a piece adds one to the counter, so three take it from 2 to 5 before any has
    // started.
    EXPECT_EQ(Velmora_Variant::index, 5);
    ctx.frame();
    // The result fits the counter being wrapped by the number of children: 5 % 4 = 1 for the first
    // piece to start, and 1 % 4 is still 1 for the other two, so all three show the same child.
    EXPECT_EQ(Velmora_Variant::index, 1);
    for (engine::GameObject* p : pieces) EXPECT_EQ(shownChild(p), 1);
}

TEST(Variant, TheFirstOffsetIsTwoToFourAndAPieceWithoutChildrenLeavesTheCounter) {
    gametest::HoleContext ctx;
    std::set<int> offsets;
    for (int run = 0; run < 60; ++run) {
        // An offset of -1 stands for one not drawn yet; creating the piece then draws it and sets
        // the counter to one more than the offset.
        Velmora_Variant::Offset = -1;
        ctx.build<Velmora_Variant>(variantPiece(ctx, 0));
        offsets.insert(Velmora_Variant::Offset);
        EXPECT_EQ(Velmora_Variant::index, Velmora_Variant::Offset + 1);
        ctx.frame();
        EXPECT_EQ(Velmora_Variant::index, Velmora_Variant::Offset + 1) << "no children: unchanged";
    }
    // Sixty runs make it very unlikely that one of the three offsets never comes up.
    EXPECT_EQ(offsets, (std::set<int>{2, 3, 4}));
}

TEST(Variant, EachNewSceneShowsTheNextVersion) {
    gametest::HoleContext ctx;
    Velmora_Variant::Offset = 2;
    Velmora_Variant::index = 2;
    std::vector<int> seen;
    // With three children the counter goes 2 + 1 = 3, which wraps to 0, then 1, 2, and 3 wrapped
    // to 0 again. The piece is destroyed each time, and the static counter alone carries the
    // sequence on.
    for (int scene = 0; scene < 4; ++scene) {
        engine::GameObject* piece = variantPiece(ctx, 3);
        ctx.build<Velmora_Variant>(piece);
        ctx.frame();
        seen.push_back(shownChild(piece));
        ctx.scene().destroyImmediate(piece);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
}

TEST(Meteor, TumblesAboutADrawnAxisAtTwoToFiveTenthsOfARadianASecond) {
    gametest::HoleContext ctx;
    for (int i = 0; i < 20; ++i) {
        auto* m = ctx.build<Velmora_Meteor>(ctx.object("rock", Vec3(1, 2, 3)));
        EXPECT_GE(m->speed, 0.2f - 1e-6f);
        EXPECT_LE(m->speed, 0.5f + 1e-6f);
        // Each component is bounded by itself; the axis is not required to have unit length.
        for (float a : {m->axis.x, m->axis.y, m->axis.z}) EXPECT_LE(std::abs(a), 1.0f);
        const engine::Quat before = m->transform().rotation();
        ctx.simulate(1.0);
        // The angle of the rotation that leads from the old pose to the new one, whatever its
        // axis. At a speed of 0.35 a second gives about 20 degrees; the 1.5 degrees of tolerance
        // allow for the simulation's frame steps.
        const float turned =
            glm::degrees(glm::angle(m->transform().rotation() * glm::inverse(before)));
        EXPECT_NEAR(turned, glm::degrees(m->speed), 1.5f);
        EXPECT_NEAR(glm::length(m->transform().position() - Vec3(1, 2, 3)), 0, 1e-4f)
            << "turns in place";
        ctx.scene().destroyImmediate(&m->gameObject());
    }
}

// The game scene's sparkler with a pool controller; each sparkle's first child has the effect.
struct SparklerRig {
    gametest::HoleContext ctx;
    Velmora_Sparkler* sparkler = nullptr;
    explicit SparklerRig(float range = 1.2f) {
        // The pool controller is put into the scene before the sparkler is built, so it is there
        // when the sparkler gets its pool.
        ctx.scene().createObject("pools")->addComponent<Velmora_PoolController>();
        sparkler = ctx.build<Velmora_Sparkler>(
            ctx.object("sparkler", Vec3(0, 1, 5)), [range](Velmora_Sparkler& s) {
                s.range = range;
                s.sparkleTemplate = engine::Template("sparkle", [](engine::GameObject& root) {
                    // The effect sits on a child and not on the root, which is why the burst test
                    // looks for it on child(0).
                    root.scene()
                        .createObject("fx", &root.transform())
                        ->addComponent<engine::ParticleSystem>();
                });
            });
        ctx.frame();
    }
    // Sparkles that are out are children of the sparkler and leave it when they go back to the
    // pool, so the child count is the number showing.
    int out() const { return sparkler->transform().childCount(); }
};

TEST(Sparkler, EachBurstShowsOneToThreeSparklesInsideTheSquareForOneSecond) {
    SparklerRig rig;
    EXPECT_EQ(rig.sparkler->velmoraPool->max, 1500);
    std::set<int> sizes;
    for (int burst = 0; burst < 60; ++burst) {
        const int n = rig.sparkler->sparkle();
        sizes.insert(n);
        ASSERT_EQ(rig.out(), n);
        for (int i = 0; i < n; ++i) {
            const engine::Transform* s = rig.sparkler->transform().child(i);
            EXPECT_LE(std::abs(s->localPosition().x), 1.2f);
            EXPECT_EQ(s->localPosition().y, 0);
            EXPECT_LE(std::abs(s->localPosition().z), 1.2f);
            EXPECT_FLOAT_EQ(s->localScale().x, 0.1f);
            EXPECT_TRUE(
                s->child(0)->gameObject().getComponent<engine::ParticleSystem>()->isPlaying());
        }
        // The two steps bracket the one-second life: all are still out at 0.9 s and none at 1.1 s.
        rig.ctx.simulate(0.9);
        EXPECT_EQ(rig.out(), n) << "still out before the second is over";
        rig.ctx.simulate(0.2);
        EXPECT_EQ(rig.out(), 0) << "back in the pool";
    }
    EXPECT_EQ(sizes, (std::set<int>{1, 2, 3}));
    // A burst has at most three sparkles and each is back before the next burst, so the pool never
    // needs to make a fourth.
    EXPECT_LE(rig.sparkler->velmoraPool->count, 3) << "returned sparkles are reused";
}

TEST(Sparkler, AnExhaustedPoolCutsTheBurstShort) {
    SparklerRig rig;
    rig.sparkler->velmoraPool->max = 4;
    int shown = 0;
    // No time passes between these calls, so nothing returns to the pool. Ten bursts ask for at
    // least ten sparkles, and only the four allowed come out.
    for (int i = 0; i < 10; ++i) shown += rig.sparkler->sparkle();
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(rig.out(), 4);
    rig.ctx.simulate(1.1);
    // Once the second is over the four are back, and the same pool can serve a burst again.
    EXPECT_GE(rig.sparkler->sparkle(), 1);
}

}  // namespace

namespace {

// The turning, bobbing motion is worn by the bonus coins and by props of the scenery: each moves
// once the scene runs.
TEST(Rotate, BonusCoinsAndThemePropsSpinAndBob) {
    struct Case {
        const char* name;
        Velmora_GameMode mode;
        int theme;
    } cases[] = {{"bonus coins", Velmora_GameMode::Bonus, 0},
                 {"default scenery", Velmora_GameMode::Normal, 0},
                 {"space scenery", Velmora_GameMode::Normal, 1}};
    for (const Case& c : cases) {
        // Launch state is cleared before each context is built, so that one case's mode and theme
        // do not reach the next.
        gametest::resetLaunchState();
        gametest::GameContext game;
        Velmora_GameConfig::Mode = c.mode;
        engine::Prefs::setInt("theme_key", c.theme);
        // A bonus chain plays the bonus levels of the catalogue.
        for (const char* name : {"a", "b1", "b2", "b3"})
            game.writeLevel(name, "B,0.4@0.4@0.4,0@0.2@2,0,0;C,0.45@0.12@0.45,1@0.06@1,0,2;");
        game.play("a");
        std::vector<std::pair<Velmora_Rotate*, Vec3>> moving;
        for (auto* r : game.engine.scene().findObjectsOfType<Velmora_Rotate>()) {
            const engine::Transform* up = r->transform().parent();
            const bool onCoin = up && up->gameObject().getComponent<Velmora_Coin>();
            // A Rotate whose parent has a Coin belongs to a coin, any other to the scenery. The
            // comparison keeps the coins in bonus mode and the scenery in normal mode.
            if (onCoin == (c.mode == Velmora_GameMode::Bonus))
                moving.emplace_back(r, r->transform().position());
        }
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(moving.empty()) << c.name;
        // Positions are compared, and turning in place does not change them, so it is the bob that
        // has to show after half a second.
        game.engine.simulate(0.5);
        for (auto& [r, before] : moving)
            EXPECT_GT(glm::length(r->transform().position() - before), 0.001f)
                << c.name << ": " << r->gameObject().name;
    }
}

}  // namespace
