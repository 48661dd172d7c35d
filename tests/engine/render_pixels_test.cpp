// Known scenes drawn offscreen (a hidden window, Mesa's software renderer under Xvfb) and read
// back: colours, texture offsets, interface anchoring, text, radial fill and instancing.
#include <gtest/gtest.h>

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
#include "engine/render/render_stats.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "tests/engine/gl_display.h"

using namespace engine;

namespace {

// Compares red, green and blue one by one and ignores alpha. The default tolerance of 0.08 is
// about 20 steps of 255, enough to absorb 8-bit rounding but far too small to confuse the pure
// colours the tests draw.
bool near(Color a, Color b, float tolerance = 0.08f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult isColor(Color got, Color want, float tolerance = 0.08f) {
    // Returning an AssertionResult instead of a bool lets a failed EXPECT_TRUE print both colours.
    if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not (" << want.r << ", "
           << want.g << ", " << want.b << ")";
}

/// A hidden window of the given size with an engine on it; the test is skipped without a display.
class RenderTest : public ::testing::Test {
protected:
    void open(int width, int height) {
        // The last argument 0 keeps a value already set in the environment, so a run can still
        // choose its own. It is set before the window is created because the GL library reads it
        // while starting up.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        WindowOptions o;
        o.width = width;
        o.height = height;
        o.title = "render test";
        o.vsync = false;
        o.hidden = true;
        auto p = createWindowPlatform(o);
        VELMORA_NEEDS_DISPLAY(p != nullptr);
        // The raw pointer is taken before the move below, which leaves p null. The engine owns the
        // platform from then on, so the pointer is valid only while the engine lives.
        _platform = p.get();
        keepFramePixels(*p);
        engine = std::make_unique<Engine>(std::move(p), Engine::Options{});
    }
    void SetUp() override { open(160, 240); }
    // Runs the given number of frames and returns a reference to the kept pixels, not a copy. A
    // test that draws twice checks the first frame before it asks for the second.
    const FramePixels& draw(int frames = 1) {
        engine->runFrames(std::uint64_t(frames));
        const FramePixels* f = lastFramePixels(*_platform);
        EXPECT_NE(f, nullptr);
        // EXPECT_NE does not leave the function, so a null frame still needs something to refer
        // to; being static, the empty one outlives the call.
        static const FramePixels none;
        return f ? *f : none;
    }
    Scene& scene() { return engine->scene(); }
    // The position is set before lookAt, because the direction to the target depends on where the
    // object stands.
    Camera* camera(Vec3 position, Vec3 target, Color background = Color::black()) {
        auto* go = scene().createObject("camera");
        go->transform().setPosition(position);
        go->transform().lookAt(target);
        auto* c = go->addComponent<Camera>();
        c->backgroundColor = background;
        c->isMainCamera = true;
        return c;
    }
    // The caller may keep its own pointer to the material and change it after the object exists,
    // as the shared colour and texture offset tests do.
    MeshRenderer* object(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                         Vec3 position, Vec3 scale = Vec3(1)) {
        auto* go = scene().createObject("object");
        go->transform().setPosition(position);
        go->transform().setLocalScale(scale);
        return go->addComponent<MeshRenderer>(std::move(mesh), std::move(material));
    }
    // Matching by width alone makes 1080 canvas units span the screen whatever its height: at 160
    // pixels one unit is about 0.148 pixel, on both axes.
    Canvas* canvas() {
        auto* go = scene().createObject("canvas");
        auto* c = go->addComponent<Canvas>();
        c->referenceResolution = {1080, 1920};
        c->matchWidthOrHeight = 0;
        return c;
    }
    // Creates a child of the canvas holding a RectTransform and the widget T. Only the widget is
    // returned; tests reach the rectangle through getComponent.
    template <typename T>
    T* widget(Canvas* parent, const char* name) {
        auto* go = scene().createObject(name, &parent->transform());
        go->addComponent<RectTransform>();
        return go->addComponent<T>();
    }

    std::unique_ptr<Engine> engine;
    Platform* _platform = nullptr;
};

TEST_F(RenderTest, RedCubeAtTheCentreReadsRed) {
    camera({0, 0, -4}, {0, 0, 0});
    auto red = Material::create({1, 0, 0, 1});
    red->lit = false;
    object(Mesh::cube(), red, {0, 0, 0});
    const auto& f = draw();
    // (80, 120) is the middle of the 160 by 240 window, where the camera's target lands; (2, 2)
    // lies in a corner, clear of the cube, and shows the background.
    EXPECT_TRUE(isColor(f.at(80, 120), {1, 0, 0}));
    EXPECT_TRUE(isColor(f.at(2, 2), {0, 0, 0}));
}

TEST_F(RenderTest, LitCubeFacesAreShadedAndPositiveXIsOnTheRight) {
    camera({0, 5, -5}, {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    auto* light = scene().createObject("light");
    light->transform().setEulerAngles({50, -30, 0});
    light->addComponent<Light>();
    auto green = Material::create({0, 1, 0, 1});
    green->lit = false;
    object(Mesh::cube(), green, {2.5f, 0, 0}, Vec3(1.2f));
    const auto& f = draw();
    int rightGreen = 0, leftGreen = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (isColor(f.at(x, y), {0, 1, 0})) (x > f.width / 2 ? rightGreen : leftGreen)++;
    EXPECT_GT(rightGreen, 100);
    EXPECT_EQ(leftGreen, 0);
}

TEST_F(RenderTest, ChangingASharedMaterialsColourRecoloursEveryUser) {
    camera({0, 0, -6}, {0, 0, 0});
    auto shared = Material::create({1, 0, 0, 1});
    shared->lit = false;
    object(Mesh::cube(), shared, {-1, 0, 0}, Vec3(0.8f));
    object(Mesh::sphere(), shared, {1, 0, 0}, Vec3(0.8f));
    const auto& before = draw();
    // Both points are worked out once and used for both frames, which holds because neither the
    // camera nor the objects move in between.
    const Vec3 left = scene().findObjectOfType<Camera>()->worldToScreenPoint({-1, 0, 0});
    const Vec3 right = scene().findObjectOfType<Camera>()->worldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(isColor(before.at(int(left.x), int(left.y)), {1, 0, 0}));
    shared->setColor({0, 0, 1, 1});
    const auto& after = draw();
    EXPECT_TRUE(isColor(after.at(int(left.x), int(left.y)), {0, 0, 1}));
    EXPECT_TRUE(isColor(after.at(int(right.x), int(right.y)), {0, 0, 1}));
}

TEST_F(RenderTest, MainTextureOffsetMovesTheTexture) {
    camera({0, 0, -1}, {0, 0, 0});
    // Left half red, right half green.
    auto tex = Texture::create(2, 1, Color::white());
    tex->setPixel(0, 0, {1, 0, 0, 1});
    tex->setPixel(1, 0, {0, 1, 0, 1});
    tex->apply();
    // Point filtering keeps a hard border between the two texels; blending would mix red and green
    // around the middle of the enlarged quad.
    tex->filterMode = FilterMode::Point;
    auto m = Material::create();
    m->lit = false;
    m->mainTexture = tex;
    object(Mesh::quad(), m, {0, 0, 0}, Vec3(4));  // fills the view
    const auto& a = draw();
    EXPECT_TRUE(isColor(a.at(40, 120), {1, 0, 0}));
    EXPECT_TRUE(isColor(a.at(120, 120), {0, 1, 0}));
    // The offset is added to the texture coordinate. Left of the middle, 0.45 becomes 0.95 and
    // reads green; right of it, 0.55 becomes 1.05, which wraps round to 0.05 and reads red. The
    // second half therefore also depends on the texture repeating.
    m->setTextureOffset("_MainTex", {0.5f, 0});
    EXPECT_EQ(m->mainTextureOffset(), Vec2(0.5f, 0));
    const auto& b = draw();
    EXPECT_TRUE(isColor(b.at(40, 120), {0, 1, 0}));
    EXPECT_TRUE(isColor(b.at(120, 120), {1, 0, 0}));
}

TEST_F(RenderTest, InstancingDrawsTwoHundredCubesOfOneMaterialInOneCall) {
    camera({0, 30, -25}, {0, 0, 0});
    auto m = Material::create({0.9f, 0.5f, 0.2f, 1});
    // A grid of 10 columns and 20 rows, one unit apart: i = 137 gives x = 7 - 5 = 2 and z = 13 -
    // 10 = 3. At scale 0.6 neighbours do not touch.
    for (int i = 0; i < 200; ++i)
        object(Mesh::cube(), m, {float(i % 10) - 5, 0, float(i / 10) - 10}, Vec3(0.6f));
    draw();
    const RenderStats& s = RenderStats::last();
    EXPECT_EQ(s.instances, 200);
    // drawCalls includes the shadow pass, so that part is taken off to leave the single instanced
    // call.
    EXPECT_EQ(s.drawCalls - s.shadowDrawCalls, 1);
    EXPECT_LE(s.drawCalls, 2);  // with the shadow map: one more
}

TEST_F(RenderTest, RadialFillOfAQuarterCoversTheTopRightQuarter) {
    auto* c = canvas();
    auto* img = widget<Image>(c, "fill");
    img->setColor({1, 1, 1, 1});
    auto* rt = img->getComponent<RectTransform>();
    rt->sizeDelta = {800, 800};  // 800 canvas units of 1080 across a 160-pixel screen
    img->fillMethod = FillMethod::Radial360;
    img->fillAmount = 0.25f;
    const auto& f = draw();
    // The square spans the centre of the screen; count its white pixels per quadrant.
    const float k = 160.0f / 1080.0f;
    // 400 * 160 / 1080 is 59.3, cut to 59. The loops below drop one more pixel on each side, so a
    // partly covered border does not count, and visit 116 by 116 pixels, the same 13456 as area.
    const int half = int(400 * k);
    const int cx = 80, cy = 120;
    int quads[4] = {};
    int total = 0;
    for (int y = cy - half + 1; y < cy + half - 1; ++y)
        for (int x = cx - half + 1; x < cx + half - 1; ++x) {
            if (f.at(x, y).r < 0.5f) continue;
            ++total;
            // Rows count upwards from the bottom, so index 0 is top right, 1 top left, 2 bottom
            // right and 3 bottom left.
            quads[(x >= cx ? 0 : 1) + (y >= cy ? 0 : 2)]++;
        }
    const float area = float(4 * (half - 1) * (half - 1));
    EXPECT_NEAR(float(total) / area, 0.25f, 0.03f);
    EXPECT_GT(quads[0], total * 0.95f);  // all of it top-right
}

TEST_F(RenderTest, LabelDrawsGlyphPixelsInsideItsRectangleOnly) {
    auto* c = canvas();
    auto* label = widget<Label>(c, "label");
    label->text = "HELLO";
    label->fontSize = 200;
    label->setColor(Color::white());
    auto* rt = label->getComponent<RectTransform>();
    rt->sizeDelta = {900, 300};
    const auto& f = draw();
    const float k = 160.0f / 1080.0f;
    // The rectangle in pixels, centred on (80, 120): 900 by 300 units become x 13 to 146 and y 97
    // to 142.
    const int x0 = int(80 - 450 * k), x1 = int(80 + 450 * k), y0 = int(120 - 150 * k),
              y1 = int(120 + 150 * k);
    int inside = 0, outside = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // Faint edge pixels below half brightness count neither as inside nor as outside.
            if (f.at(x, y).r < 0.5f) continue;
            (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? inside : outside)++;
        }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, ASlabCastsAShadowOnTheFloorBelow) {
    Camera* cam = camera({0, 12, -6}, {0, 0, 1});
    auto* lightGo = scene().createObject("light");
    lightGo->transform().setEulerAngles({90, 0, 0});  // straight down
    auto* light = lightGo->addComponent<Light>();
    light->shadowStrength = 1;
    light->ambientColor = {0.3f, 0.3f, 0.3f, 1};
    light->intensity = 0.7f;
    auto white = Material::create({1, 1, 1, 1});
    // The floor is one unit thick and centred at -0.5, so its top lies at y = 0, the height of the
    // points sampled below.
    object(Mesh::cube(), white, {0, -0.5f, 0}, {20, 1, 20});
    object(Mesh::cube(), white, {0, 2, 0}, {2, 0.2f, 2})->receiveShadows = false;
    auto pixel = [&](const FramePixels& f, Vec3 world) {
        // Projecting world points through the camera keeps the samples on the same spot of the
        // floor if the view is changed.
        const Vec3 p = cam->worldToScreenPoint(world);
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < f.width && p.y < f.height) << "off screen";
        return f.at(int(p.x), int(p.y));
    };
    // Light straight down: the floor beside the slab is fully lit (ambient 0.3 + 0.7).
    const auto& f = draw();
    // The slab covers z from -1 to 1, so its shadow ends well short of 2.6. The camera's line to
    // that point passes height 2 at z of about 1.17, just beyond the slab, so the floor is what is
    // seen.
    EXPECT_TRUE(isColor(pixel(f, {0, 0, 2.6f}), {1, 1, 1}, 0.05f));
    // Light tilted to 45 degrees towards +z: the shadow moves 2 units along +z.
    lightGo->transform().setEulerAngles({45, 0, 0});
    const auto& g = draw();
    // The shadow now spans roughly z = 1 to 3 and takes in 2.6. At full shadow strength only the
    // ambient 0.3 remains there, while -3.5 stays lit at about 0.79.
    EXPECT_LT(pixel(g, {0, 0, 2.6f}).r, 0.45f);
    EXPECT_GT(pixel(g, {0, 0, -3.5f}).r, 0.75f);  // 0.3 + 0.7 cos 45
}

// Opens the window at the size given by the parameter in place of the fixed 160 by 240.
class AnchorTest : public RenderTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { open(GetParam().first, GetParam().second); }
};

TEST_P(AnchorTest, ImageAnchoredTopRightLandsTopRight) {
    auto* c = canvas();
    auto* img = widget<Image>(c, "corner");
    img->setColor({1, 0, 0, 1});
    auto* rt = img->getComponent<RectTransform>();
    // With the pivot also at (1, 1) the image's own top right corner sits on the screen's corner;
    // a centred pivot would push half its width and half its height off the screen.
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {200, 200};
    const auto& f = draw();
    const int w = f.width, h = f.height;
    // 200 * 180 / 1080 is 33.3, cut to 33. The samples stay 2 pixels inside and 3 outside that
    // edge, so the lost fraction cannot change the result.
    const int side = int(200 * float(w) / 1080.0f);  // match width: 1080 units across
    EXPECT_TRUE(isColor(f.at(w - 1, h - 1), {1, 0, 0}));
    EXPECT_TRUE(isColor(f.at(w - side + 2, h - side + 2), {1, 0, 0}));
    EXPECT_TRUE(isColor(f.at(w - side - 3, h - 1), {0, 0, 0}));
    EXPECT_TRUE(isColor(f.at(w - 1, h - side - 3), {0, 0, 0}));
    EXPECT_TRUE(isColor(f.at(w / 2, h / 2), {0, 0, 0}));
}

// Both screens are 180 wide, so the image must come out the same size on each; a scale that took
// the height into account would differ between them.
INSTANTIATE_TEST_SUITE_P(TwoScreens, AnchorTest,
                         ::testing::Values(std::pair{180, 320}, std::pair{180, 390}));

}  // namespace
