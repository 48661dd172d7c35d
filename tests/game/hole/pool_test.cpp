// Effect pools: lazy creation up to the maximum, last returned first out, parking and returns.
#include "game/hole/pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/hole/drop.h"
#include "game/hole/pool_controller.h"
#include "game/hole/pool_extentions.h"

namespace {

using engine::Vec3;

// Members are destroyed in reverse order of declaration, so the pool goes before the template and
// the engine whose scene holds its drops. `builds` counts runs of the template's builder and so
// tells a newly created drop from a reused one.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = engine.scene().createObject("pools")->addComponent<Velmora_PoolController>();
        splash = engine::Template("splash", [this](engine::GameObject&) { ++builds; });
        pool = std::make_unique<Velmora_Pool>(splash);
        // `max` starts at 0, and a pool with that limit hands out nothing, so the owner has to set
        // it before the first `get`.
        pool->max = 20;
    }

    engine::Engine engine;
    Velmora_PoolController* controller = nullptr;
    engine::Template splash;
    std::unique_ptr<Velmora_Pool> pool;
    int builds = 0;
};

// `destroyImmediate` takes effect within the call, so `instance` can be checked for null without
// running a frame.
TEST_F(PoolTest, ControllerIsTheLiveInstanceWithNoPoolsListed) {
    EXPECT_EQ(Velmora_PoolController::instance, controller);
    EXPECT_TRUE(controller->pools.empty());
    engine.scene().destroyImmediate(&controller->gameObject());
    EXPECT_EQ(Velmora_PoolController::instance, nullptr);
}

// Constructing the pool builds nothing; the first `get` does. The new drop goes straight to the
// caller, so `objects`, which holds only waiting drops, stays empty while `count` is already 1.
TEST_F(PoolTest, FirstGetCreatesOneParkedFarAway) {
    EXPECT_EQ(pool->count, 0);
    Velmora_Drop* drop = pool->get();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(pool->count, 1);
    EXPECT_TRUE(pool->objects.empty());
    EXPECT_EQ(drop->velmoraPool, pool.get());
    EXPECT_EQ(drop->name(), "splash_pooled");
    EXPECT_EQ(drop->transform().parent(), nullptr);
    EXPECT_EQ(drop->transform().position(), Vec3(99999));
    EXPECT_EQ(drop->transform().localScale(), Vec3(1));
}

// The set drops duplicates, so a size of 20 without null proves twenty distinct drops. The next
// call fails without touching `count` or `builds`.
TEST_F(PoolTest, TwentyGetsCreateTwentyAndTheTwentyFirstGetsNone) {
    std::set<Velmora_Drop*> handedOut;
    for (int i = 0; i < 20; ++i) handedOut.insert(pool->get());
    EXPECT_EQ(handedOut.size(), 20u);
    EXPECT_EQ(handedOut.count(nullptr), 0u);
    EXPECT_EQ(pool->get(), nullptr);
    EXPECT_EQ(pool->count, 20);
    EXPECT_EQ(builds, 20);
}

// Returned drops form a stack: a goes in, then b, so b comes out before a. `count` includes drops
// in use as well as waiting ones, so neither return nor reuse changes it.
TEST_F(PoolTest, AReturnedDropComesBackFirstWithoutCreating) {
    Velmora_Drop* a = pool->get();
    Velmora_Drop* b = pool->get();
    Velmora_PoolExtentions::returnPool(&a->gameObject());
    Velmora_PoolExtentions::returnPool(&b->gameObject());
    EXPECT_EQ(pool->get(), b);
    EXPECT_EQ(pool->get(), a);
    EXPECT_EQ(pool->count, 2);
    EXPECT_EQ(builds, 2);
    // At the limit, a return makes one available again.
    for (int i = 0; i < 18; ++i) pool->get();
    // With a and b out again, the 18 further gets bring the total to 20, which is `max`, and
    // nothing is waiting.
    EXPECT_EQ(pool->get(), nullptr);
    Velmora_PoolExtentions::returnPool(&a->gameObject());
    EXPECT_EQ(pool->get(), a);
}

TEST_F(PoolTest, AReturnedDropLeavesItsParentAndWaitsAtUnitScale) {
    engine::GameObject* hole = engine.scene().createObject("hole");
    hole->transform().setPosition({1, 2, 3});
    hole->transform().setLocalScale(Vec3(2));
    Velmora_Drop* drop = pool->get();
    // The drop is given a parent, an offset and a scale of its own, so the return has all three to
    // undo.
    drop->transform().setParent(&hole->transform(), true);
    drop->transform().setLocalPosition(Vec3(0));
    drop->transform().setLocalScale(Vec3(0.5f));
    Velmora_PoolExtentions::returnPool(&drop->gameObject());
    EXPECT_EQ(drop->transform().parent(), nullptr);
    EXPECT_EQ(hole->transform().childCount(), 0);
    // A returned drop parks at 9999, while a newly created one starts at 99999, so the two states
    // can be told apart by position.
    EXPECT_EQ(drop->transform().position(), Vec3(9999));
    EXPECT_EQ(drop->transform().localScale(), Vec3(1));
    EXPECT_TRUE(drop->idle());
}

// Were the second return stored too, the next two gets would give the same drop to two users. A
// `count` of 2 shows that the second get had to create one.
TEST_F(PoolTest, ReturningTwiceHandsTheObjectOutOnce) {
    Velmora_Drop* drop = pool->get();
    engine::LogCapture log;
    Velmora_PoolExtentions::returnPool(&drop->gameObject());
    Velmora_PoolExtentions::returnPool(&drop->gameObject());
    EXPECT_TRUE(log.contains("returned twice"));
    EXPECT_EQ(pool->get(), drop);
    Velmora_Drop* next = pool->get();
    EXPECT_NE(next, drop);
    EXPECT_EQ(pool->count, 2);
}

TEST_F(PoolTest, BadReturnsAndMissingControllerAreLogLines) {
    engine::LogCapture log;
    Velmora_PoolExtentions::returnPool(nullptr);
    engine::GameObject* plain = engine.scene().createObject("plain");
    plain->transform().setPosition({1, 1, 1});
    Velmora_PoolExtentions::returnPool(plain);
    // An object that no pool made is refused before anything is done to it, so it stays at (1, 1,
    // 1) and is not parked.
    EXPECT_EQ(plain->transform().position(), Vec3(1));
    EXPECT_TRUE(log.contains("not a pooled object"));

    engine.scene().destroyImmediate(&controller->gameObject());
    Velmora_Pool orphan(splash);
    orphan.max = 5;
    // Without a controller `get` gives null even below the limit, and `count` stays 0, so the
    // failed attempt uses up no place.
    EXPECT_EQ(orphan.get(), nullptr);
    EXPECT_EQ(orphan.count, 0);
    EXPECT_TRUE(log.contains("no Velmora_PoolController"));

    Velmora_Pool unset(splash);
    EXPECT_EQ(unset.get(), nullptr);  // max is 0 until the owner sets it
}

TEST_F(PoolTest, DropOutlivingItsPoolParksWithoutReachingBack) {
    Velmora_Drop* drop = pool->get();
    pool.reset();
    // Destroying the pool clears the back pointer of a drop still in use. The later return
    // therefore finds null, not a dangling pointer, and still parks the drop.
    EXPECT_EQ(drop->velmoraPool, nullptr);
    engine::LogCapture log;
    Velmora_PoolExtentions::returnPool(&drop->gameObject());
    EXPECT_EQ(drop->transform().position(), Vec3(9999));
    EXPECT_TRUE(log.contains("no pool"));
}

TEST_F(PoolTest, IdleDropDestroyedByTheSceneIsReplaced) {
    Velmora_Drop* drop = pool->get();
    Velmora_PoolExtentions::returnPool(&drop->gameObject());
    controller->destroy(&drop->gameObject());
    // `destroy` is deferred, so a frame has to pass before the waiting drop is really gone.
    engine.runFrames(1);
    Velmora_Drop* next = pool->get();
    ASSERT_NE(next, nullptr);
    // `count` adds up creations and does not fall when the scene destroys a drop, so the
    // replacement is number 2.
    EXPECT_EQ(pool->count, 2);
    EXPECT_EQ(next->velmoraPool, pool.get());
}

}  // namespace
