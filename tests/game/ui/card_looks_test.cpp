// What the cards show, read off the real Game scene: the rate-us card wears the splash's logo,
// and the reduce-motion switch, when on, shows stillness (no speed lines, which read as motion).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/game_fixture.h"

namespace {

// Only direct children are listed, in child order, so comparing the result with a fixed list also
// fails on an extra, missing or reordered child.
std::vector<std::string> names(const engine::Transform& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.childCount(); ++i) out.push_back(t.child(i)->gameObject().name);
    return out;
}

// Searches depth first through everything below t. The name of t itself is not looked at, and a t
// without children gives false.
bool holds(const engine::Transform& t, const std::string& name) {
    for (int i = 0; i < t.childCount(); ++i)
        if (t.child(i)->gameObject().name == name || holds(*t.child(i), name)) return true;
    return false;
}

TEST(CardLooksTest, RateUsWearsTheLogoAndReducedMotionShowsNoSpeedLines) {
    gametest::GameContext game;
    game.writeLevel("a", "B,0.4@0.4@0.4,0@0.2@2,0,0;");
    game.play("a");
    engine::Scene& scene = game.engine.scene();

    // The loop does not stop at a match, so if several objects carried this name the last one
    // found would be tested.
    const engine::GameObject* rate = nullptr;
    for (auto* r : scene.findObjectsOfType<engine::RectTransform>(true))
        if (r->gameObject().name == "rate us popup") rate = &r->gameObject();
    ASSERT_NE(rate, nullptr);
    const engine::Transform* logo = rate->transform().find("card/stars face/badge/logo");
    ASSERT_NE(logo, nullptr) << "the rate-us badge holds the logo";
    EXPECT_EQ(names(*logo),
              (std::vector<std::string>{"glow", "platform", "hole", "cube", "pink cube"}));

    const engine::GameObject* on = nullptr;
    for (auto* b : scene.findObjectsOfType<engine::Button>(true))
        if (b->gameObject().name == "reduce motion")
            on = &b->transform().find("reduce motion on")->gameObject();
    ASSERT_NE(on, nullptr);
    // Both searches start at the "on" object, so parts elsewhere under the button do not count.
    // The absence check alone would also pass on an empty picture, which the ground check below
    // rules out.
    EXPECT_FALSE(holds(on->transform(), "speed line"));
    EXPECT_TRUE(holds(on->transform(), "ground")) << "a ball at rest";
}

}  // namespace
