// Helpers that touch widgets and scene objects: alpha and text of labels and images, the fill
// routine, and the world size of an object.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/common/color_extentions.h"
#include "game/common/extension_methods.h"
#include "game/common/text_extentions.h"

namespace {

using engine::Vec3;

class Host : public engine::Component {};

// Each test gets its own engine and scene. The three pointers own nothing: the objects belong to
// the scene, and a pointer goes stale once its object is destroyed.
class WidgetHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = engine.scene().createObject("host")->addComponent<Host>();
        image = engine.scene().createObject("image")->addComponent<engine::Image>();
        label = engine.scene().createObject("label")->addComponent<engine::Label>();
        engine.runFrames(1);
    }
    engine::Engine engine;
    Host* host = nullptr;
    engine::Image* image = nullptr;
    engine::Label* label = nullptr;
};

TEST_F(WidgetHelpersTest, ChangeAlphaKeepsRedGreenBlueOfLabelsAndImages) {
    label->setColor({0.1f, 0.2f, 0.3f, 1.0f});
    image->setColor({0.4f, 0.5f, 0.6f, 0.9f});
    Velmora_ColorExtentions::changeAlpha(label, 0.25f);
    Velmora_ColorExtentions::changeAlpha(image, 0.0f);
    EXPECT_EQ(label->color(), engine::Color(0.1f, 0.2f, 0.3f, 0.25f));
    EXPECT_EQ(image->color(), engine::Color(0.4f, 0.5f, 0.6f, 0.0f));
    engine::LogCapture log;
    // The cast gives the null a type and so picks the label version; a bare nullptr would not say
    // which kind of widget is meant.
    Velmora_ColorExtentions::changeAlpha(static_cast<engine::Label*>(nullptr), 1.0f);
    Velmora_TextExtentions::SetText(nullptr, "x");
    EXPECT_TRUE(log.contains("changeAlpha: no label"));
    EXPECT_TRUE(log.contains("SetText: no label"));
    Velmora_TextExtentions::SetText(label, "Level 3");
    EXPECT_EQ(label->text, "Level 3");
}

TEST_F(WidgetHelpersTest, FillRoutineMovesTheFillAmountOverItsTime) {
    // This 0.7 must leave no trace: the routine begins at its own start value, -1 clamped to 0,
    // and not at the fill it finds.
    image->fillAmount = 0.7f;
    host->startRoutine(
        ExtensionMethods::fillRateRoutine(image, -1.0f, 2.0f, 0.5f));  // clamped to 0..1
    EXPECT_NEAR(image->fillAmount, 1.0f / 30.0f, 1e-5f);  // the first step runs at once
    // A frame is 1/60 s and the fill takes 0.5 s, so a step adds 1/30. These 14 steps and the
    // immediate one make 15, and 15/30 is 0.5.
    engine.runFrames(14);
    EXPECT_NEAR(image->fillAmount, 0.5f, 1e-4f);
    engine.simulate(1.0);
    EXPECT_GE(image->fillAmount, 1.0f - 1e-5f);
    EXPECT_LE(image->fillAmount, 1.0f + 1.0f / 30.0f + 1e-5f);  // at most one frame's share over
}

TEST_F(WidgetHelpersTest, FillRoutineTimeIsStretchedByTheTimeScaleAtItsStart) {
    engine::Time::setTimeScale(2.0f);
    // The routine takes its first step inside startRoutine, with the frame time already set.
    // Without this frame that step would still be 1/60 and the sum below would miss 0.5.
    engine.runFrames(1);
    host->startRoutine(ExtensionMethods::fillRateRoutine(image, 1.0f, 0.0f, 0.5f));
    engine.runFrames(14);  // 15 steps of 2/60 over a duration of 0.5 * 2
    EXPECT_NEAR(image->fillAmount, 0.5f, 1e-4f);
    // The scale is set through a static call, so it is put back to 1 for whatever runs next.
    engine::Time::setTimeScale(1.0f);
}

TEST_F(WidgetHelpersTest, FillRoutineRefusesTimesThatAreNotPositive) {
    // NAN fails every ordered comparison, so a plain "time <= 0" test would let it through; it
    // needs a case of its own.
    for (float time : {0.0f, -1.0f, NAN}) {
        engine::LogCapture log;
        image->fillAmount = 0.3f;
        const auto handle =
            host->startRoutine(ExtensionMethods::fillRateRoutine(image, 0.0f, 1.0f, time));
        EXPECT_FALSE(handle.running());
        EXPECT_EQ(image->fillAmount, 0.3f);
        EXPECT_TRUE(log.contains(fmt::format("Invalid time value: {}", time))) << time;
    }
    engine::LogCapture log;
    host->startRoutine(ExtensionMethods::fillRateRoutine(image, 0.0f, 1.0f, 0.0f));
    // The loop builds its expected text with fmt; this line pins the wording itself, where 0.0f
    // prints as a bare 0.
    EXPECT_TRUE(log.contains("Invalid time value: 0"));
}

TEST_F(WidgetHelpersTest, FillRoutineOutlivesItsImage) {
    const auto handle =
        host->startRoutine(ExtensionMethods::fillRateRoutine(image, 0.0f, 1.0f, 0.5f));
    // Only the image goes. The host lives on and keeps stepping the routine, which has to end
    // without its target.
    engine.scene().destroy(&image->gameObject());
    engine.simulate(1.0);
    EXPECT_FALSE(handle.running());
}

TEST_F(WidgetHelpersTest, SizeComesFromTheRendererThenTheColliderThenTheTransform) {
    engine::GameObject* plain = engine.scene().createObject("plain");
    plain->transform().setPosition({5, 5, 5});
    plain->transform().setLocalScale({2, 3, 4});
    EXPECT_EQ(ExtensionMethods::Size(*plain), Vec3(2, 3, 4));

    engine::GameObject* boxed = engine.scene().createObject("boxed");
    boxed->transform().setLocalScale(Vec3(2));
    boxed->addComponent<engine::BoxCollider>()->setSize({1, 2, 1});
    // The collider's own size times the scale: (1, 2, 1) * 2 gives (2, 4, 2).
    EXPECT_EQ(ExtensionMethods::Size(*boxed), Vec3(2, 4, 2));

    // A renderer wins over a collider; its world box follows the rotation.
    engine::GameObject* drawn = engine.scene().createObject("drawn");
    drawn->transform().setLocalScale({1, 2, 3});
    // A quarter turn about y swaps the x and z extents, so a unit cube scaled to (1, 2, 3)
    // measures (3, 2, 1) in the world.
    drawn->transform().setLocalEulerAngles({0, 90, 0});
    drawn->addComponent<engine::BoxCollider>();
    auto* renderer = drawn->addComponent<engine::MeshRenderer>();
    renderer->mesh = engine::Mesh::cube();
    const Vec3 size = ExtensionMethods::Size(*static_cast<engine::Component*>(renderer));
    EXPECT_NEAR(size.x, 3.0f, 1e-4f);
    EXPECT_NEAR(size.y, 2.0f, 1e-4f);
    EXPECT_NEAR(size.z, 1.0f, 1e-4f);
}

}  // namespace
