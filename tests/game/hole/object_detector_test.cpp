/*
 * Drops a ball through a detector's trigger box and records which of its events are raised, and in
 * what order. The physics steps raise everything here; the tests only attach handlers, let time
 * run and compare the record. They also cover a handler attached while the ball is already inside
 * and one that destroys the object it is given.
 */
#include "game/hole/object_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::Vec3;

// A ball dropped through a detector's box; the spy writes down what the detector raised.
class ObjectDetectorTest : public ::testing::Test {
protected:
    engine::Engine engine;
    Velmora_ObjectDetector* detector = nullptr;
    engine::GameObject* ball = nullptr;
    std::vector<std::string> seen;

    void SetUp() override {
        engine::GameObject* box = engine.scene().createObject("fall detector");
        box->transform().setPosition(Vec3(0, -2, 0));
        auto* trigger = box->addComponent<engine::BoxCollider>();
        trigger->setSize(Vec3(4, 1, 4));
        trigger->setTrigger(true);
        detector = box->addComponent<Velmora_ObjectDetector>();

        ball = engine.scene().createObject("ball");
        ball->transform().setPosition(Vec3(0, 0, 0));
        ball->transform().setLocalScale(Vec3(0.3f));
        ball->addComponent<engine::SphereCollider>();
        ball->addComponent<engine::Rigidbody>();
    }

    // Repeats of the last entry are dropped, so the many stays of one passage make a single line
    // and the whole record can be compared exactly, whatever the number of steps.
    void spyOn(Velmora_SendObject& event, std::string name) {
        event.add([this, name](engine::GameObject* o) {
            if (seen.empty() || seen.back() != name + " " + o->name)
                seen.push_back(name + " " + o->name);
        });
    }
};

TEST_F(ObjectDetectorTest, ReportsEntryStaysAndExitOfThePassingObjectThroughTheTriggerEventsOnly) {
    int stays = 0;
    spyOn(detector->onObjectTriggerEnter, "enter");
    spyOn(detector->onObjectTriggerStay, "stay");
    spyOn(detector->onObjectTriggerExit, "exit");
    detector->onObjectTriggerStay.add([&stays](engine::GameObject*) { ++stays; });
    // These three events must stay silent; if one were raised, "never ball" would appear in the
    // record and break the comparison below.
    spyOn(detector->onObjectEnter, "never");
    spyOn(detector->onObjectStay, "never");
    spyOn(detector->onObjectExit, "never");
    engine.simulate(2.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter ball", "stay ball", "exit ball"}));
    EXPECT_GE(stays, 2);  // once per physics step while inside
}

TEST_F(ObjectDetectorTest, AHandlerArmedLateHearsOnlyWhatFollows) {
    // Free fall at 9.81 covers about ½ · 9.81 · 0.65² = 2.07, close to the box's middle at -2. The
    // two assertions stop the test if the ball is not there, since the result would then mean
    // nothing.
    engine.simulate(0.65);  // the ball is inside by now
    ASSERT_LT(ball->transform().position().y, -1.4f);
    ASSERT_GT(ball->transform().position().y, -2.4f);
    spyOn(detector->onObjectTriggerEnter, "enter");
    spyOn(detector->onObjectTriggerExit, "exit");
    engine.simulate(1.5);
    EXPECT_EQ(seen, (std::vector<std::string>{"exit ball"}));
}

TEST_F(ObjectDetectorTest, AHandlerMayDestroyTheObjectItIsGiven) {
    detector->onObjectTriggerEnter.set(
        [this](engine::GameObject* o) { engine.scene().destroy(o); });
    // Watches the ball without keeping it alive; the plain pointer would dangle once the handler's
    // destruction takes effect.
    engine::Ref<engine::GameObject> watched = ball;
    engine.simulate(2.0);
    EXPECT_FALSE(watched);
}

}  // namespace
