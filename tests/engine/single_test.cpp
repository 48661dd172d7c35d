// Single<T>: a component's one instance registers on wake, clears on destroy, and reads as empty
// once the object is gone, whether or not anyone cleared it.
#include "engine/core/single.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"

using namespace engine;

namespace {

/// Registers when it wakes and clears only its own registration, as the game's singletons do.
class Keeper : public Component {
public:
    static inline Single<Keeper> instance;
    int value = 0;

protected:
    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

/// Registers but never clears.
class Forgetful : public Component {
public:
    static inline Single<Forgetful> Instance;

protected:
    void awake() override { Instance = this; }
};

class SingleTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Scene& scene() { return engine->scene(); }
};

TEST_F(SingleTest, EmptyUntilAComponentWakesThenReadsAsIt) {
    EXPECT_FALSE(Keeper::instance);
    EXPECT_EQ(Keeper::instance.get(), nullptr);

    auto* keeper = scene().createObject("keeper")->addComponent<Keeper>();
    ASSERT_TRUE(Keeper::instance);
    EXPECT_TRUE(Keeper::instance == keeper);
    Keeper::instance->value = 7;
    EXPECT_EQ(keeper->value, 7);
    EXPECT_EQ(&*Keeper::instance, keeper);
    Keeper* plain = Keeper::instance;  // reads as the plain pointer it replaces
    EXPECT_EQ(plain, keeper);
}

TEST_F(SingleTest, ClearedWhenItsObjectIsDestroyed) {
    GameObject* object = scene().createObject("keeper");
    object->addComponent<Keeper>();
    scene().destroy(object);
    EXPECT_TRUE(Keeper::instance) << "a destroy takes effect at the end of the frame";
    engine->frame();
    EXPECT_FALSE(Keeper::instance);
}

TEST_F(SingleTest, EmptyOnceTheObjectIsGoneEvenIfNobodyClearedIt) {
    GameObject* object = scene().createObject("forgetful");
    object->addComponent<Forgetful>();
    ASSERT_TRUE(Forgetful::Instance);
    scene().destroyImmediate(object);
    EXPECT_FALSE(Forgetful::Instance);

    // A new object taking the freed slot is not mistaken for the old one.
    GameObject* other = scene().createObject("other");
    other->addComponent<Keeper>();
    EXPECT_FALSE(Forgetful::Instance);
}

TEST_F(SingleTest, EmptyAfterAnEngineEndsWithoutDestroyCallbacks) {
    scene().createObject("keeper")->addComponent<Keeper>();
    scene().createObject("forgetful")->addComponent<Forgetful>();
    engine.reset();
    EXPECT_FALSE(Keeper::instance);
    EXPECT_FALSE(Forgetful::Instance);
}

TEST_F(SingleTest, ASecondObjectTakesOverAndTheFirstGoingLeavesIt) {
    GameObject* first = scene().createObject("first");
    first->addComponent<Keeper>();
    GameObject* second = scene().createObject("second");
    auto* secondKeeper = second->addComponent<Keeper>();
    EXPECT_TRUE(Keeper::instance == secondKeeper) << "the later one registers over the earlier";

    scene().destroyImmediate(first);
    EXPECT_TRUE(Keeper::instance == secondKeeper);
    scene().destroyImmediate(second);
    EXPECT_FALSE(Keeper::instance);
}

TEST_F(SingleTest, AssigningNullClearsByHand) {
    scene().createObject("keeper")->addComponent<Keeper>();
    Keeper::instance = nullptr;
    EXPECT_FALSE(Keeper::instance);
    EXPECT_TRUE(Keeper::instance == nullptr);
}

}  // namespace
