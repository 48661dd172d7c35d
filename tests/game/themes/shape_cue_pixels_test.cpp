// The objects to avoid must read without their colour: the real Game scene drawn in a hidden
// 540 x 1170 window (Mesa's software renderer under Xvfb), a Save object and a Kill object side by
// side, compared in greyscale. With the shape cue the Save object carries a band far darker than
// anything on the Kill object, in every theme; without it, nothing tells them apart but hue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/app/window_platform.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "game/core/brick.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/game_fixture.h"
#include "game/themes/color_palette.h"
#include "game/themes/player_options.h"
#include "game/themes/theme_controller.h"
#include "tests/engine/gl_display.h"

namespace {

float grey(engine::Color c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

struct Look {
    float darkShare;  // of the object's pixels, the share darker than a tenth of white
    float lightest;
};

class ShapeCuePixelsTest : public ::testing::TestWithParam<int> {
protected:
    std::unique_ptr<gametest::GameContext> game;
    engine::Platform* platform = nullptr;

    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        engine::WindowOptions o;
        o.width = 540;
        o.height = 1170;
        o.vsync = false;
        o.hidden = true;
        auto p = engine::createWindowPlatform(o);
        VELMORA_NEEDS_DISPLAY(p != nullptr);
        platform = p.get();
        engine::keepFramePixels(*p);
        game = std::make_unique<gametest::GameContext>(std::move(p));
    }
    void TearDown() override { game.reset(); }

    // The greyscale look of a brick: the pixels inside its projected box, its edges left out.
    Look look(const Velmora_Brick& brick) {
        const engine::FramePixels* frame = engine::lastFramePixels(*platform);
        const engine::Camera* camera = engine::Camera::main();
        const engine::Vec3 c = brick.transform().position();
        const engine::Vec3 half = 0.5f * brick.transform().lossyScale();
        const engine::Vec3 centre = camera->worldToScreenPoint(c);
        const float hx =
            std::abs(camera->worldToScreenPoint(c + engine::Vec3(half.x, 0, 0)).x - centre.x);
        const float hy =
            std::abs(camera->worldToScreenPoint(c + engine::Vec3(0, half.y, 0)).y - centre.y);
        int dark = 0, all = 0;
        float lightest = 0;
        for (int y = int(centre.y - 0.7f * hy); y <= int(centre.y + 0.7f * hy); ++y)
            for (int x = int(centre.x - 0.7f * hx); x <= int(centre.x + 0.7f * hx); ++x) {
                const float g = grey(frame->at(x, y));
                dark += g < 0.1f * grey(engine::Color::white()) ? 1 : 0;
                lightest = std::max(lightest, g);
                ++all;
            }
        return {all ? float(dark) / float(all) : 0, lightest};
    }
};

TEST_P(ShapeCuePixelsTest, ASaveObjectDiffersFromAKillObjectInGreyscale) {
    engine::Prefs::setInt(Velmora_ThemeController::ThemeKey, GetParam());
    // A Kill box and a Save box of one size, side by side in the camera's first view.
    game->writeLevel("pair", "B,0.8@0.8@0.8,-1.5@0.4@2,0,0;B,0.8@0.8@0.8,1.5@0.4@2,0,1;");
    for (const bool cue : {true, false}) {
        SCOPED_TRACE(cue ? "shape cue on" : "shape cue off");
        engine::Prefs::setInt(Velmora_PlayerOptions::ShapeCueKey, cue ? 1 : 0);
        Velmroa_ColorPalette::prepareRefrash();
        Velmora_GameController& c = game->play("pair");
        game->engine.runFrames(20);
        ASSERT_EQ(c.velmoraLevel->saveBricks().size(), 1u);
        ASSERT_EQ(c.velmoraLevel->killBricks().size(), 1u);
        const Look save = look(*c.velmoraLevel->saveBricks()[0]);
        const Look kill = look(*c.velmoraLevel->killBricks()[0]);
        EXPECT_LT(kill.darkShare, 0.02f) << "the Kill object is light all over";
        EXPECT_GT(kill.lightest, 0.3f);
        if (cue) {
            EXPECT_GT(save.darkShare, 0.12f) << "the band reads in greyscale";
            EXPECT_GT(save.lightest, 0.1f) << "and the rest of the object stays light";
        } else {
            EXPECT_LT(save.darkShare, 0.02f) << "without the cue only the hue tells them apart";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ShapeCuePixelsTest, testing::Values(0, 1, 2, 3, 4));

}  // namespace
