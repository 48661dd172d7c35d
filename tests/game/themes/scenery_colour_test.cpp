// Scenery never looks like a game object: in every theme, nothing of the scenery wears the colour
// of what to swallow or of what to avoid, or one close to it. Closeness is the CIE 1976 colour
// difference in L*a*b* (2.3 is the smallest a person notices; under 30 reads as "the same colour,
// lit differently" on a phone, which is how the objects themselves look in light and shade).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/common/object_color.h"
#include "game/game_fixture.h"
#include "game/themes/theme_spawner.h"
#include "scenes/game_assets.h"

namespace {

constexpr double MinDistance = 30;

struct Lab {
    double l, a, b;
};

Lab toLab(engine::Color c) {
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double distance(engine::Color p, engine::Color q) {
    const Lab a = toLab(p), b = toLab(q);
    return std::hypot(a.l - b.l, a.a - b.a, a.b - b.b);
}

// Every scenery material under `root`, the inactive variants included.
void collect(const engine::GameObject& root, std::vector<engine::Color>& out) {
    for (auto* r : root.getComponentsInChildren<engine::MeshRenderer>(true))
        if (r->material && r->material->name == "scenery") out.push_back(r->material->color());
}

TEST(SceneryColourTest, NoThemeDressesItsSceneryInTheObjectsColours) {
    for (int theme = 0; theme < 5; ++theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        gametest::resetLaunchState();
        gametest::GameContext game;
        engine::Prefs::setInt("theme_key", theme);
        game.writeLevel("a", "B,0.4@0.4@0.4,0@0.2@2,0,0;S,0.4@0.4@0.4,1@0.2@2,0,1;");
        game.writeLevel("b", "B,0.4@0.4@0.4,0@0.2@2,0,0;");
        game.play("a,b");
        const auto& slots = scenes::gameAssets().slots;
        const engine::Color swallow = slots[int(Velmora_ObjectColor::KillColor)]->color(),
                            avoid = slots[int(Velmora_ObjectColor::SaveColor)]->color();

        std::vector<engine::Color> colours;
        engine::Scene& scene = game.engine.scene();
        for (auto* r : scene.findObjectsOfType<engine::MeshRenderer>(true))
            if (r->material && r->material->name == "scenery")
                colours.push_back(r->material->color());
        // What the spawners might put down, however their draws fall.
        for (auto* spawner : scene.findObjectsOfType<Velmora_ThemeSpawner>(true))
            for (const engine::Template& t : spawner->objs)
                for (int draw = 0; draw < 12; ++draw) {
                    engine::Random::seed(std::uint32_t(draw));
                    engine::GameObject* copy = scene.instantiate(t);
                    collect(*copy, colours);
                    scene.destroy(copy);
                }
        ASSERT_GT(colours.size(), 20u) << "the theme's scenery is there";
        for (const engine::Color& c : colours) {
            EXPECT_GE(distance(c, swallow), MinDistance)
                << "like what to swallow: " << c.r << ", " << c.g << ", " << c.b;
            EXPECT_GE(distance(c, avoid), MinDistance)
                << "like what to avoid: " << c.r << ", " << c.g << ", " << c.b;
        }
        game.engine.frame();
    }
}

// The measure itself: white and the Save pink are far apart, a shade of white is not.
TEST(SceneryColourTest, TheMeasureSeparatesHuesAndNotShades) {
    const engine::Color white{1, 1, 1, 1}, pink{1, 0.1098f, 0.4902f, 1};
    EXPECT_GT(distance(white, pink), 80);
    EXPECT_LT(distance(white, {0.95f, 0.95f, 0.95f, 1}), MinDistance);
    EXPECT_LT(distance(pink, {1, 0.35f, 0.6f, 1}), MinDistance) << "the old candy pink";
    EXPECT_NEAR(distance(white, white), 0, 1e-9);
}

}  // namespace
