// The 3D pass at a lower render scale, upscaled under the interface: a game-like frame (a lit
// platform with a hole and its rim, bricks casting shadows, an interface with text on a panel
// and text over the world) drawn at full scale and at the scales the automatic choice may
// take, then compared. Interface text must match exactly; the hole's outline may move by at
// most one pixel of the 3D pass plus one, and the whole 3D picture by a small mean difference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/app/application.h"
#include "engine/app/window_platform.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scaler.h"
#include "engine/render/render_stats.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "tests/engine/gl_display.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 1170;

struct PixelBox {
    int x0, y0, x1, y1;  // inclusive
};

class RenderScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.title = "render scale test";
        o.vsync = false;
        o.hidden = true;
        auto p = createWindowPlatform(o);
        VELMORA_NEEDS_DISPLAY(p != nullptr);
        _platform = p.get();
        keepFramePixels(*p);
        engine = std::make_unique<Engine>(std::move(p), Engine::Options{});
        build();
    }
    void TearDown() override { Application::setRenderScale(0); }

    void build() {
        Scene& s = engine->scene();
        auto* camGo = s.createObject("camera");
        camGo->transform().setPosition({0, 9, -6.5f});
        camGo->transform().lookAt({0, 0, 1});
        auto* cam = camGo->addComponent<Camera>();
        cam->fieldOfView = 40.5f;
        cam->backgroundColor = {0.49f, 0.78f, 1, 1};
        cam->isMainCamera = true;
        auto* sun = s.createObject("sun");
        sun->transform().setEulerAngles({58, 60, 0});
        auto* light = sun->addComponent<Light>();
        light->intensity = 0.55f;
        light->ambientColor = {0.58f, 0.6f, 0.66f, 1};
        light->shadowStrength = 0.6f;
        light->shadowDistance = 18;
        light->shadowResolution = 2048;

        auto place = [&](std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m, Vec3 pos,
                         Vec3 scale) {
            auto* go = s.createObject("object");
            go->transform().setPosition(pos);
            go->transform().setLocalScale(scale);
            return go->addComponent<MeshRenderer>(std::move(mesh), std::move(m));
        };
        place(Mesh::cube(), Material::create({1, 0.76f, 0, 1}), {0, -0.1f, 1}, {7, 0.2f, 11})
            ->castShadows = false;
        auto inside = Material::create({0.06f, 0.07f, 0.12f, 1});
        inside->lit = false;
        auto rim = Material::create({0.10f, 0.10f, 0.16f, 1});
        rim->lit = false;
        place(Mesh::cylinder(48), inside, {0, 0.02f, -1}, {2.3f, 0.01f, 2.3f})->castShadows = false;
        place(Mesh::ring(0.5f, 0.56f, 0.004f, 64), rim, {0, 0.04f, -1}, {2.2f, 1, 2.2f})
            ->castShadows = false;
        auto white = Material::create({1, 1, 1, 1});
        for (int i = 0; i < 9; ++i)
            place(Mesh::sphere(), white, {-2.0f + 0.5f * float(i), 0.2f, 2.5f + float(i % 3)},
                  Vec3(0.4f))
                ->receiveShadows = false;

        auto* canvasGo = s.createObject("canvas");
        auto* canvas = canvasGo->addComponent<Canvas>();
        canvas->referenceResolution = {1080, 1920};
        canvas->matchWidthOrHeight = 0;
        // An opaque panel over whole pixels (10 % to 90 % across, 80 % to 90 % up) with text.
        auto* panelGo = s.createObject("panel", &canvasGo->transform());
        auto* panelRect = panelGo->addComponent<RectTransform>();
        panelRect->anchorMin = {0.1f, 0.8f};
        panelRect->anchorMax = {0.9f, 0.9f};
        panelRect->sizeDelta = {0, 0};
        panelGo->addComponent<Image>()->setColor({1, 1, 1, 1});
        auto* labelGo = s.createObject("level", &panelGo->transform());
        auto* labelRect = labelGo->addComponent<RectTransform>();
        labelRect->anchorMin = {0, 0};
        labelRect->anchorMax = {1, 1};
        labelRect->sizeDelta = {0, 0};
        auto* level = labelGo->addComponent<Label>();
        level->text = "LEVEL <color=#FF1C7D>12</color>";
        level->fontSize = 90;
        level->setColor({0.1f, 0.1f, 0.16f, 1});
        panel = {kW / 10, kH * 8 / 10, kW * 9 / 10 - 1, kH * 9 / 10 - 1};
        // White text straight over the world, low on the screen.
        auto* hintGo = s.createObject("hint", &canvasGo->transform());
        auto* hintRect = hintGo->addComponent<RectTransform>();
        hintRect->anchorMin = hintRect->anchorMax = {0.5f, 0.1f};
        hintRect->sizeDelta = {900, 140};
        auto* hint = hintGo->addComponent<Label>();
        hint->text = "<b>SWIPE TO MOVE</b>";
        hint->fontSize = 80;
        hint->setColor({1, 1, 1, 1});
        hintBox = {kW / 2 - 225, kH / 10 - 35, kW / 2 + 225, kH / 10 + 35};
        holeCentre = cam->worldToScreenPoint({0, 0, -1});
    }

    FramePixels drawAt(float scale) {
        Application::setRenderScale(scale);
        engine->runFrames(2);
        EXPECT_FLOAT_EQ(RenderStats::last().renderScale, std::round(float(kW) * scale) / float(kW));
        const FramePixels* f = lastFramePixels(*_platform);
        return f ? *f : FramePixels{};
    }

    std::unique_ptr<Engine> engine;
    Platform* _platform = nullptr;
    PixelBox panel{}, hintBox{};
    Vec3 holeCentre{0};
};

const std::uint8_t* px(const FramePixels& f, int x, int y) {
    return &f.rgba[(std::size_t(y) * f.width + x) * 4];
}

bool dark(const FramePixels& f, int x, int y) {
    const std::uint8_t* p = px(f, x, y);
    return p[0] + p[1] + p[2] < 3 * 60;
}

bool inBox(const PixelBox& b, int x, int y) {
    return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

class AtScale : public RenderScaleTest, public ::testing::WithParamInterface<float> {};

TEST_P(AtScale, InterfaceTextIsExactAndTheHoleOutlineStaysPut) {
    const FramePixels full = drawAt(1);
    const FramePixels scaled = drawAt(GetParam());
    ASSERT_FALSE(full.empty());
    ASSERT_EQ(scaled.width, full.width);

    // Text on the panel: every pixel of the panel, glyphs and their edges included, is equal.
    int glyphPixels = 0, panelDiffs = 0;
    for (int y = panel.y0; y <= panel.y1; ++y)
        for (int x = panel.x0; x <= panel.x1; ++x) {
            glyphPixels += dark(full, x, y) ? 1 : 0;
            panelDiffs += std::equal(px(full, x, y), px(full, x, y) + 3, px(scaled, x, y)) ? 0 : 1;
        }
    EXPECT_GT(glyphPixels, 800) << "the panel's text was not drawn";
    EXPECT_EQ(panelDiffs, 0);

    // Text over the world: wherever the glyphs are solid at full scale they are solid, of the
    // same colour, at the lower scale (a blurred text would lose them).
    int solid = 0, solidDiffs = 0;
    for (int y = hintBox.y0; y <= hintBox.y1; ++y)
        for (int x = hintBox.x0; x <= hintBox.x1; ++x) {
            const std::uint8_t* a = px(full, x, y);
            if (a[0] != 255 || a[1] != 255 || a[2] != 255) continue;
            ++solid;
            const std::uint8_t* b = px(scaled, x, y);
            solidDiffs += (b[0] == 255 && b[1] == 255 && b[2] == 255) ? 0 : 1;
        }
    EXPECT_GT(solid, 1000) << "the hint's text was not drawn";
    EXPECT_EQ(solidDiffs, 0);

    // The hole: on every row through it, its left and right edges within one 3D-pass pixel
    // (plus one for the filter) of where they are at full scale.
    const float tolerance = 1.0f / GetParam() + 1.0f;
    const int cx = int(holeCentre.x), cy = int(holeCentre.y);
    auto edges = [&](const FramePixels& f, int y, int& left, int& right) {
        left = right = cx;
        if (!dark(f, cx, y)) return false;
        while (left > 0 && dark(f, left - 1, y)) --left;
        while (right < f.width - 1 && dark(f, right + 1, y)) ++right;
        return true;
    };
    int rows = 0;
    float worst = 0;
    for (int y = cy - 120; y <= cy + 120; ++y) {
        int l0, r0, l1, r1;
        const bool a = edges(full, y, l0, r0), b = edges(scaled, y, l1, r1);
        if (!a && !b) continue;
        if (a != b) {  // the top or bottom row of the outline: one row either way
            EXPECT_TRUE(edges(full, y - 1, l0, r0) || edges(full, y + 1, l0, r0) ||
                        edges(scaled, y - 1, l1, r1) || edges(scaled, y + 1, l1, r1))
                << "row " << y;
            continue;
        }
        ++rows;
        worst = std::max({worst, float(std::abs(l0 - l1)), float(std::abs(r0 - r1))});
    }
    EXPECT_GT(rows, 60) << "the hole is not on screen";
    EXPECT_LE(worst, tolerance);

    // The 3D picture as a whole: a mean difference under 2 % of full range (edges soften, flat
    // areas do not change).
    double sum = 0;
    std::size_t n = 0;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x) {
            if (inBox(panel, x, y) || inBox(hintBox, x, y)) continue;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(px(full, x, y)[c]) - int(px(scaled, x, y)[c]));
            n += 3;
        }
    EXPECT_LT(sum / double(n), 0.02 * 255);
}

// The sharpest step below full scale, a middle one and the floor of the automatic choice.
INSTANTIATE_TEST_SUITE_P(RenderScaleLevels, AtScale,
                         ::testing::Values(RenderScaler::kLevels[1], RenderScaler::kLevels[3],
                                           RenderScaler::kFloor));

// A popup's screen dim is not drawn over the frame but folded into the colours under it: the
// pixels are those the dim would have given, at full scale and stretched.
TEST_F(RenderScaleTest, AScreenDimGivesThePixelsOfTheDimBlendedOverTheFrame) {
    const Color dimColor{0.02f, 0.04f, 0.12f, 0.62f};
    for (float scale : {1.0f, RenderScaler::kFloor}) {
        SCOPED_TRACE(scale);
        const FramePixels clear = drawAt(scale);
        auto* canvasGo = engine->scene().createObject("popup");
        canvasGo->addComponent<Canvas>()->sortingOrder = 5;
        auto* dimGo = engine->scene().createObject("dim", &canvasGo->transform());
        dimGo->addComponent<RectTransform>()->stretch();
        dimGo->addComponent<Image>()->setColor(dimColor);
        const FramePixels dimmed = drawAt(scale);
        ASSERT_EQ(dimmed.width, clear.width);
        // The dim as drawn: its colour in 8 bits.
        const float a = std::round(dimColor.a * 255) / 255;
        const float d[3] = {std::round(dimColor.r * 255), std::round(dimColor.g * 255),
                            std::round(dimColor.b * 255)};
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) {
                    const float want = float(px(clear, x, y)[c]) * (1 - a) + d[c] * a;
                    worst =
                        std::max(worst, int(std::abs(float(px(dimmed, x, y)[c]) - want) + 0.5f));
                }
        EXPECT_LE(worst, 2);
        engine->scene().destroy(canvasGo);
    }
}

// Counted fragments: the world is not drawn under the opaque panel, and below full scale the
// upscale fills every pixel exactly once (one quad: under the panel too, which then covers it).
TEST_F(RenderScaleTest, FragmentsAreCountedPassByPassAndNothingIsDrawnUnderTheOpaquePanel) {
    RenderStats::countFragments = true;
    const FramePixels full = drawAt(1);
    const RenderStats atFull = RenderStats::last();
    drawAt(0.5f);
    const RenderStats atHalf = RenderStats::last();
    RenderStats::countFragments = false;
    ASSERT_FALSE(full.empty());
    const double pixels = double(kW) * kH;
    const double panelArea = double(panel.x1 - panel.x0 + 1) * (panel.y1 - panel.y0 + 1);
    for (const RenderStats* s : {&atFull, &atHalf}) {
        ASSERT_EQ(s->fragmentMap.size(), std::size_t(kW) * kH);
        // Inside the panel, away from its text: the panel's one fragment, and below full scale
        // the stretch's; nothing of the 3D pass.
        EXPECT_FLOAT_EQ(s->fragmentMap[std::size_t(panel.y0 + 4) * kW + panel.x0 + 4],
                        s->renderScale < 1 ? 2.0f : 1.0f);
        EXPECT_GT(s->fragments.scene, 0.3 * pixels * s->renderScale * s->renderScale);
        EXPECT_GT(s->fragments.shadow, 0);
        EXPECT_GE(s->fragments.interface, panelArea);
        EXPECT_GT(s->overdraw(), 0.8);
        EXPECT_LT(s->overdraw(), 3);
    }
    EXPECT_EQ(atFull.fragments.upscale, 0);
    EXPECT_EQ(atHalf.fragments.upscale, pixels);
    // The 3D pass at half the size shades about a quarter of the fragments.
    EXPECT_NEAR(atHalf.fragments.scene / atFull.fragments.scene, 0.25, 0.06);
}

// A GPU shades the whole quad of a drawn shape and throws away what falls outside it: those
// fragments cost as much as the drawn ones and are counted too.
TEST_F(RenderScaleTest, FragmentsTheInterfaceDiscardsAreCountedAsShaded) {
    auto* canvasGo = engine->scene().createObject("rings");
    canvasGo->addComponent<Canvas>()->sortingOrder = 5;
    auto* ringGo = engine->scene().createObject("ring", &canvasGo->transform());
    ringGo->addComponent<RectTransform>()->stretch();
    auto* ring = ringGo->addComponent<Image>();
    ring->shape = ImageShape::Ring;
    ring->ringThickness = 2;
    RenderStats::countFragments = true;
    drawAt(1);
    const RenderStats withRing = RenderStats::last();
    engine->scene().destroy(canvasGo);
    drawAt(1);
    const RenderStats without = RenderStats::last();
    RenderStats::countFragments = false;
    // The thin ring covers a few per cent of the screen; its quad covers all of it.
    EXPECT_GE(withRing.fragments.interface - without.fragments.interface, double(kW) * kH);
}

TEST_F(RenderScaleTest, AHiddenWindowDrawsAtFullScaleUnlessAScaleIsFixed) {
    Application::setRenderScale(0);
    engine->runFrames(2);
    EXPECT_EQ(RenderStats::last().renderScale, 1.0f);
    Application::setRenderScale(0.3f);  // out of range: refused, automatic
    EXPECT_EQ(Application::renderScale(), 0.0f);
    Application::setRenderScale(0.64f);
    engine->runFrames(1);
    EXPECT_NEAR(RenderStats::last().renderScale, 0.64f, 1.0f / kW);
}

}  // namespace
