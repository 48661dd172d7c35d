// Component lifecycle order and timing, activation, destroy and Ref, templates and clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// One list for all spies, so the order of calls between objects can be compared. It is cleared in
// SetUp and not after a test, because the fixture's engine is torn down once the body has ended
// and spies may still write then.
std::vector<std::string> g_calls;

class Spy : public Component {
public:
    // On an active object addComponent() wakes the spy before the caller can set the tag, so those
    // first calls are logged as "spy". Tests that look for a tag clear the list first or set it
    // while a template is being built.
    std::string tag = "spy";
    Ref<GameObject> seenChild;  // what awake could see of the tree

protected:
    void awake() override {
        g_calls.push_back(tag + ".awake");
        // Kept from awake itself, so a test can tell later whether the child was already there at
        // that moment.
        if (transform().childCount() > 0) seenChild = &transform().child(0)->gameObject();
    }
    void onEnable() override { g_calls.push_back(tag + ".onEnable"); }
    void start() override {
        g_calls.push_back(tag + ".start@" + std::to_string(Time::frameCount()));
    }
    void update() override {
        g_calls.push_back(tag + ".update@" + std::to_string(Time::frameCount()));
    }
    void lateUpdate() override { g_calls.push_back(tag + ".lateUpdate"); }
    void onDisable() override { g_calls.push_back(tag + ".onDisable"); }
    void onDestroy() override { g_calls.push_back(tag + ".onDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Engine engine;
    // Bound to the engine's scene, so it has to be declared after the engine.
    Scene& scene = engine.scene();
};

TEST_F(LifecycleTest, AwakeAndEnableRunInsideAddComponentStartBeforeFirstUpdate) {
    auto* spy = scene.createObject("a")->addComponent<Spy>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spy.awake", "spy.onEnable"}));
    // Frames count from 1. start comes once, ahead of the first update, and the second frame goes
    // straight to update.
    engine.frame();
    engine.frame();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"spy.awake", "spy.onEnable", "spy.start@1", "spy.update@1",
                                        "spy.lateUpdate", "spy.update@2", "spy.lateUpdate"}));
    (void)spy;
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndRefsGoMissing) {
    GameObject* parent = scene.createObject("parent");
    GameObject* child = scene.createObject("child", &parent->transform());
    child->addComponent<Spy>()->tag = "child";
    Ref<GameObject> parentRef = parent, childRef = child;
    engine.frame();
    g_calls.clear();

    // Destroys its victim in the middle of a frame and looks at the Ref straight afterwards, when
    // the object must still be there.
    class Killer : public Component {
    public:
        Ref<GameObject> victim;
        bool sawAliveAfterDestroy = false;

    protected:
        void update() override {
            // Once the victim is gone the Ref tests false, so later updates do nothing.
            if (!victim) return;
            scene().destroy(victim.get());
            sawAliveAfterDestroy = static_cast<bool>(victim);
        }
    };
    auto* killer = scene.createObject("killer")->addComponent<Killer>();
    killer->victim = parent;
    // The child goes with its parent though only the parent was named. It still gets its update
    // and lateUpdate of frame 2, as the destroy waits for the end of the frame; onDisable then
    // comes before onDestroy.
    engine.frame();  // killer starts and destroys during update
    EXPECT_TRUE(killer->sawAliveAfterDestroy);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"child.update@2", "child.lateUpdate",
                                                 "child.onDisable", "child.onDestroy"}));
}

TEST_F(LifecycleTest, DeactivatedParentStopsChildrenAndActivationWakesLateComers) {
    GameObject* parent = scene.createObject("parent");
    // Switched off before the child exists, so the spy is added under an inactive parent and its
    // awake is put off.
    parent->setActive(false);
    GameObject* child = scene.createObject("child", &parent->transform());
    child->addComponent<Spy>();
    EXPECT_TRUE(g_calls.empty()) << "nothing wakes on an inactive object";
    EXPECT_FALSE(child->activeInHierarchy());
    engine.frame();
    EXPECT_TRUE(g_calls.empty());
    // Wakes the child inside the call: the list is checked before another frame has run.
    parent->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spy.awake", "spy.onEnable"}));
    engine.frame();
    // Takes effect at once too, so onDisable is the last entry before the next frame.
    parent->setActive(false);
    EXPECT_EQ(g_calls.back(), "spy.onDisable");
    const auto before = g_calls.size();
    engine.frame();
    EXPECT_EQ(g_calls.size(), before) << "no updates while the parent is inactive";
}

TEST_F(LifecycleTest, TemplateComponentsWakeWithTheWholeTreeBuilt) {
    // Components added in this function do not wake until it has returned, so both tags are set in
    // time for awake and the root can see its child. The root then wakes and is enabled before the
    // part.
    Template t("thing", [](GameObject& root) {
        root.addComponent<Spy>()->tag = "root";
        root.scene().createObject("part", &root.transform())->addComponent<Spy>()->tag = "part";
    });
    GameObject* made = scene.instantiate(t);
    EXPECT_EQ(made->name, "thing");
    auto* rootSpy = made->getComponent<Spy>();
    EXPECT_TRUE(rootSpy->seenChild) << "awake ran after the child existed";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.awake", "root.onEnable", "part.awake",
                                                 "part.onEnable"}));

    made->transform().setPosition({1, 2, 3});
    made->transform().setLocalScale({2, 2, 2});
    // The copy takes over the position and scale set after instantiation, and its two spies show
    // that the child came along.
    GameObject* copy = scene.clone(*made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(copy->transform().localScale(), Vec3(2));
    EXPECT_EQ(copy->getComponentsInChildren<Spy>().size(), 2u);
    // An object built by hand has no template to be made from again, so clone() gives null.
    EXPECT_EQ(scene.clone(*scene.createObject("hand-made")), nullptr);
}

TEST_F(LifecycleTest, GetComponentsInChildrenInHierarchyOrderWithAndWithoutInactive) {
    GameObject* root = scene.createObject("root");
    // The tag repeats the object's name, so the joined tags show the order of the walk.
    auto tagged = [&](const char* name, Transform* parent) {
        GameObject* o = scene.createObject(name, parent);
        o->addComponent<Spy>()->tag = name;
        return o;
    };
    GameObject* a = tagged("a", &root->transform());
    tagged("a1", &a->transform());
    GameObject* b = tagged("b", &root->transform());
    tagged("c", &root->transform());
    // b is left out of the default search and comes back, in its own place, when inactive objects
    // are asked for.
    b->setActive(false);
    auto names = [](const std::vector<Spy*>& v) {
        std::string s;
        for (auto* x : v) s += x->tag + " ";
        return s;
    };
    EXPECT_EQ(names(root->getComponentsInChildren<Spy>()), "a a1 c ");
    EXPECT_EQ(names(root->getComponentsInChildren<Spy>(true)), "a a1 b c ");
    // The order follows the siblings' present places, not the order they were created in.
    b->transform().setSiblingIndex(0);
    EXPECT_EQ(names(root->getComponentsInChildren<Spy>(true)), "b a a1 c ");
}

TEST_F(LifecycleTest, ExceptionInOneCallbackDoesNotStopOthers) {
    class Thrower : public Component {
    protected:
        // The frame has to catch this and log it. If it left engine.frame(), the test would end
        // before the spy's update could be checked.
        void update() override { throw std::runtime_error("boom"); }
    };
    LogCapture log;
    scene.createObject("bad")->addComponent<Thrower>();
    scene.createObject("good")->addComponent<Spy>();
    engine.frame();
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "spy.update@1"), g_calls.end());
}

TEST_F(LifecycleTest, SceneReloadKeepsSurvivorsAndRebuilds) {
    int builds = 0;
    // The build function runs once for each load: builds is 1 after loadNow() and 2 after the
    // reload.
    engine.scenes().add("One", 0, [&](Scene& s) {
        ++builds;
        s.createObject("fresh")->addComponent<Spy>()->tag = "fresh";
    });
    engine.scenes().loadNow(scene, 0);
    GameObject* keeper = scene.createObject("keeper");
    keeper->addComponent<Spy>()->tag = "keeper";
    // The keeper is made outside the build function, so a reload would not bring it back; it has
    // to survive the load itself.
    scene.dontDestroyOnLoad(keeper);
    Ref<GameObject> keeperRef = keeper, fresh = scene.find("fresh");
    ASSERT_TRUE(fresh);
    engine.frame();
    // Cleared so that the onDestroy entries searched for below can only come from the reload.
    g_calls.clear();
    EXPECT_TRUE(engine.scenes().load("One"));
    EXPECT_TRUE(fresh) << "a load waits for the end of the frame";
    engine.frame();
    EXPECT_FALSE(fresh);
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(builds, 2);
    // A new object under the same name: the Ref to the old one is already empty.
    EXPECT_NE(scene.find("fresh"), nullptr);
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "fresh.onDestroy"), g_calls.end());
    EXPECT_EQ(std::find(g_calls.begin(), g_calls.end(), "keeper.onDestroy"), g_calls.end());
    LogCapture log;
    // An unknown name is refused at once, and the log names it.
    EXPECT_FALSE(engine.scenes().load("Nowhere"));
    EXPECT_TRUE(log.contains("Nowhere"));
}

}  // namespace
