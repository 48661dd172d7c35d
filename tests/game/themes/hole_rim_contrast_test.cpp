// The hole must read against the platform: the real Game scene drawn in a hidden window (Mesa's
// software renderer under Xvfb), its edge compared with the platform beside it, in normal mode
// and in bonus mode (black platform, the palette's hole colours).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/app/application.h"
#include "engine/app/window_platform.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "game/core/game_config.h"
#include "game/game_fixture.h"
#include "game/hole/player_controller.h"
#include "game/themes/color_palette.h"
#include "scenes/game_assets.h"
#include "tests/engine/gl_display.h"

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear first, then weighted,
// green most and blue least.
float luminance(engine::Color c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// The WCAG contrast ratio, the same whichever colour comes first: 1 for equal colours and 1.05 /
// 0.05 = 21 for white on black.
float contrast(engine::Color a, engine::Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

class HoleRimContrastTest : public ::testing::TestWithParam<Velmora_GameMode> {
protected:
    std::unique_ptr<gametest::GameContext> game;
    // Not owned: the platform moves into the game in SetUp, so this pointer is good only while the
    // game lives.
    engine::Platform* platform = nullptr;

    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        engine::WindowOptions o;
        o.width = 270;
        o.height = 585;
        o.vsync = false;
        o.hidden = true;
        auto p = engine::createWindowPlatform(o);
        VELMORA_NEEDS_DISPLAY(p != nullptr);
        platform = p.get();
        engine::keepFramePixels(*p);
        game = std::make_unique<gametest::GameContext>(std::move(p));
    }
    void TearDown() override { game.reset(); }
};

TEST_P(HoleRimContrastTest, TheHoleEdgeReadsAgainstThePlatform) {
    const Velmora_GameMode mode = GetParam();
    game->writeLevel("a", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game->writeLevel("b1", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    engine::Prefs::setString("bonus_level_order", "b1");
    Velmora_GameConfig::Mode = mode;
    Velmroa_ColorPalette::prepareRefrash();
    game->play("a");
    game->engine.runFrames(30);
    const engine::FramePixels* frame = engine::lastFramePixels(*platform);
    ASSERT_TRUE(frame && !frame->empty());
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vec3 centre = Velmora_PlayerController::Instance->hole->position();
    const float r = scenes::GameGeometry::holeRadius;
    auto pixel = [&](float dx) {
        const engine::Vec3 s = camera->worldToScreenPoint(centre + engine::Vec3(dx, 0, 0));
        return frame->at(int(std::lround(s.x)), int(std::lround(s.y)));
    };
    // The platform just beyond the rim, and the strongest contrast across the hole's edge band.
    const engine::Color beside = pixel(1.6f * r);
    float best = 0;
    for (float f = 0.85f; f <= 1.12f; f += 0.01f)
        best = std::max(best, contrast(pixel(f * r), beside));
    // On the black bonus floor the hole must stand out at a glance, not merely be there.
    const float needed = mode == Velmora_GameMode::Bonus ? 7.0f : 3.0f;
    EXPECT_GE(best, needed) << "platform (" << beside.r << ", " << beside.g << ", " << beside.b
                            << ")";
}

INSTANTIATE_TEST_SUITE_P(Modes, HoleRimContrastTest,
                         testing::Values(Velmora_GameMode::Normal, Velmora_GameMode::Bonus),
                         [](const auto& info) {
                             return info.param == Velmora_GameMode::Bonus ? "Bonus" : "Normal";
                         });

}  // namespace
