// A small scene in the game's look, drawn to a PNG (build dir/render_demo.png) for people to look
// at: two platforms, a hole, bricks of five shapes, confetti and an interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/app/window_platform.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_stats.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "tests/engine/gl_display.h"

using namespace engine;

namespace {

// The mesh and material are taken by value and moved into the renderer, so a caller that passes
// its own pointer keeps it and can reuse it for the next object. Because a MeshRenderer is always
// added here, callers can chain getComponent on the result without a null check.
GameObject* place(Scene& s, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> m, Vec3 pos, Vec3 scale, Vec3 euler = Vec3(0)) {
    auto* go = s.createObject(name);
    go->transform().setPosition(pos);
    go->transform().setEulerAngles(euler);
    go->transform().setLocalScale(scale);
    go->addComponent<MeshRenderer>(std::move(mesh), std::move(m));
    return go;
}

// Both anchors get the same point, so the widget is pinned to one spot of its parent and sizeDelta
// gives its size directly. Anchor y is 1 at the top and 0 at the bottom, so top widgets need
// negative offsets and bottom ones positive offsets. The T is returned for the caller to style,
// and its transform serves as the parent of nested widgets.
template <typename T>
T* widget(Scene& s, Transform* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto* go = s.createObject(name, parent);
    auto* rt = go->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go->addComponent<T>();
}

void addCameraAndLight(Scene& s) {
    auto* camGo = s.createObject("Main Camera");
    camGo->transform().setPosition({0, 15, -12.5f});
    // The position has to be set first, because the direction to the target is worked out from
    // where the camera stands.
    camGo->transform().lookAt({0, 0, 2.2f});
    auto* cam = camGo->addComponent<Camera>();
    cam->fieldOfView = 52;
    cam->backgroundColor = {0.55f, 0.80f, 0.98f, 1};
    cam->isMainCamera = true;
    auto* lightGo = s.createObject("Light");
    lightGo->transform().setEulerAngles({40, 65, 0});
    auto* light = lightGo->addComponent<Light>();
    light->intensity = 0.6f;
    light->ambientColor = {0.5f, 0.52f, 0.58f, 1};
    light->shadowStrength = 0.7f;
}

// Two platforms with their rims, the hole, and bricks of five shapes (four of them blue).
void addPlatformsAndBricks(Scene& s) {
    auto platform = Material::create({0.97f, 0.95f, 0.9f, 1}, "platform");
    auto side = Material::create({0.56f, 0.45f, 0.78f, 1}, "side");
    auto hole = Material::create({0.1f, 0.09f, 0.16f, 1}, "hole");
    // Unlit, so the hole stays the same dark colour whatever the light and shadows do.
    hole->lit = false;
    auto kill = Material::create({1.0f, 0.42f, 0.36f, 1}, "kill");
    auto save = Material::create({0.25f, 0.72f, 0.95f, 1}, "save");
    for (int p = 0; p < 2; ++p) {
        // The platforms are 12 long and 14.174 apart, which leaves a gap of 2.174 between them.
        const float z = 14.174f * float(p);
        place(s, "platform", Mesh::cube(), platform, {0, -0.25f, z}, {9, 0.5f, 12});
        // The platform spans y -0.5 to 0 and the rim is centred at -0.95 with height 0.9, so the
        // rim's top meets the platform's underside at -0.5. Change one height and the other offset
        // must follow.
        place(s, "rim", Mesh::cube(), side, {0, -0.95f, z}, {9.3f, 0.9f, 12.3f})
            ->getComponent<MeshRenderer>()
            ->castShadows = false;
    }
    // Centred 0.01 above the platform top at y 0; a disc lying exactly in that plane would flicker
    // against it.
    place(s, "hole", Mesh::cylinder(), hole, {0.8f, 0.01f, -3.6f}, {1.9f, 0.02f, 1.9f})
        ->getComponent<MeshRenderer>()
        ->castShadows = false;
    // One mesh of each shape is shared by the bricks of both platforms.
    const std::shared_ptr<Mesh> shapes[5] = {Mesh::cube(), Mesh::sphere(), Mesh::cylinder(),
                                             Mesh::cone(), Mesh::pyramid()};
    // Fills 7 rows of 6 columns, with x running from -3.1 to 3.1. The shape index moves by one per
    // column and per row, so direct neighbours always differ. For example, i = 14 gives column 2,
    // row 2, shape 4 (the pyramid), at x -0.62 and z 1.7.
    for (int i = 0; i < 42; ++i) {
        const int col = i % 6, row = i / 6;
        const auto& mesh = shapes[(col + row) % 5];
        const Vec3 pos{-3.1f + float(col) * 1.24f, 0.35f, -0.6f + float(row) * 1.15f};
        // True for the 2 by 2 block at i = 14, 15, 20 and 21.
        const bool isSave = (col == 2 || col == 3) && (row == 2 || row == 3);
        place(s, "brick", mesh, isSave ? save : kill, pos, Vec3(0.7f), {0, float(i * 23), 0});
    }
    // Six columns by five rows, centred on z 14.174. The division i / 6 is done on integers before
    // the cast, so it yields whole rows: i = 17 lands in column 5, row 2, at x 2.5 and z 14.174.
    for (int i = 0; i < 30; ++i)  // the next platform's bricks
        place(s, "brick", shapes[i % 5], kill,
              {-2.5f + float(i % 6), 0.35f, 14.174f - 2 + float(i / 6)}, Vec3(0.7f));
}

void addConfetti(Scene& s) {
    auto* fx = s.createObject("confetti");
    fx->transform().setPosition({0, 3, 2});
    auto* ps = fx->addComponent<ParticleSystem>();
    ps->look = ParticleLook::Square;
    ps->startColors = {
        {1, 0.3f, 0.4f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 1, 1}, {0.5f, 1, 0.5f, 1}};
    ps->startSpeed = {3, 7};
    ps->startSize = {0.15f, 0.28f};
    ps->rotationSpeed = {-360, 360};
    ps->startRotation = {0, 360};
    ps->gravityModifier = 0.35f;
    ps->drag = 0.8f;
    ps->flutter = true;
    ps->burstCount = 120;
    ps->startLifetime = {2, 3};
    ps->endColor = {1, 1, 1, 1};
    ps->shape = ParticleShape::Hemisphere;
    // A fixed seed makes the random picks from the ranges above repeatable. It is set, like the
    // other settings, before play starts the effect.
    ps->setSeed(7);
    ps->play();
}

// Level progress bar at the top.
void addProgressBar(Scene& s, Transform* root) {
    auto* bar = widget<Image>(s, root, "bar", {0.5f, 1}, {0, -170}, {640, 44});
    bar->shape = ImageShape::RoundedRectangle;
    // Half the height of 44, which makes the ends full semicircles; the fill uses the same radius
    // to match.
    bar->cornerRadius = 22;
    bar->setColor({1, 1, 1, 0.55f});
    auto* barFill = widget<Image>(s, &bar->transform(), "fill", {0.5f, 0.5f}, {0, 0}, {640, 44});
    barFill->shape = ImageShape::RoundedRectangle;
    barFill->cornerRadius = 22;
    barFill->setColor({1, 0.55f, 0.2f, 1});
    barFill->fillMethod = FillMethod::Horizontal;
    // The fill has the full size of the bar and is cut by this fraction, so about 397 of its 640
    // units show. Progress is changed here and not through the size.
    barFill->fillAmount = 0.62f;
    auto* lvl = widget<Label>(s, root, "level", {0.5f, 1}, {0, -100}, {600, 80});
    // The tag recolours the number alone; the rest of the text takes the label's own colour.
    lvl->text = "LEVEL <color=#FF7A2F>12</color>";
    lvl->fontSize = 64;
    lvl->setColor({1, 1, 1, 1});
}

// Coins top-right, settings and the menu buttons top-left.
void addCornerButtons(Scene& s, Transform* root) {
    auto* coinBg = widget<Image>(s, root, "coins", {1, 1}, {-170, -70}, {280, 84});
    coinBg->shape = ImageShape::RoundedRectangle;
    coinBg->cornerRadius = 42;
    coinBg->setColor({0, 0, 0, 0.28f});
    // Anchored to the left edge of the coin panel, so it moves along with the panel.
    auto* coin = widget<Image>(s, &coinBg->transform(), "coin", {0, 0.5f}, {44, 0}, {64, 64});
    coin->setIcon(Icon::Coin);
    coin->setColor({1, 0.8f, 0.15f, 1});
    auto* coinText =
        widget<Label>(s, &coinBg->transform(), "amount", {0.5f, 0.5f}, {30, 0}, {180, 84});
    coinText->text = "1250";
    coinText->fontSize = 48;
    auto* gear = widget<Image>(s, root, "settings", {0, 1}, {80, -80}, {110, 110});
    gear->shape = ImageShape::Circle;
    gear->setColor({0, 0, 0, 0.28f});
    // Added to the circle's own object, so the button shares the circle's RectTransform.
    gear->gameObject().addComponent<Button>();
    auto* gearIcon = widget<Image>(s, &gear->transform(), "icon", {0.5f, 0.5f}, {0, 0}, {72, 72});
    gearIcon->setIcon(Icon::Gear);
    const Icon sideIcons[3] = {Icon::NoAds, Icon::Cart, Icon::Star};
    for (int i = 0; i < 3; ++i) {
        auto* b =
            widget<Image>(s, root, "menu", {0, 1}, {80, -220 - 140.0f * float(i)}, {110, 110});
        b->shape = ImageShape::RoundedRectangle;
        b->cornerRadius = 26;
        b->setColor({1, 1, 1, 0.9f});
        auto* ic = widget<Image>(s, &b->transform(), "icon", {0.5f, 0.5f}, {0, 0}, {76, 76});
        ic->setIcon(sideIcons[i]);
        ic->setColor({0.35f, 0.3f, 0.55f, 1});
    }
}

// Continue ring, swipe hint, play button.
void addPlayPrompt(Scene& s, Transform* root) {
    auto* ring = widget<Image>(s, root, "ring", {1, 0}, {-120, 360}, {150, 150});
    ring->shape = ImageShape::Ring;
    ring->ringThickness = 18;
    ring->fillMethod = FillMethod::Radial360;
    // Of a full turn, 0.7 draws an arc of 252 degrees.
    ring->fillAmount = 0.7f;
    ring->setColor({0.3f, 0.9f, 0.45f, 1});
    auto* count = widget<Label>(s, &ring->transform(), "count", {0.5f, 0.5f}, {0, 0}, {150, 150});
    count->text = "4";
    count->fontSize = 80;
    count->setColor({0.3f, 0.24f, 0.48f, 1});
    auto* hand = widget<Image>(s, root, "hand", {0.5f, 0}, {140, 470}, {150, 150});
    hand->setIcon(Icon::Hand);
    hand->setColor({0.3f, 0.24f, 0.48f, 1});
    auto* swipe = widget<Label>(s, root, "swipe", {0.5f, 0}, {0, 280}, {900, 100});
    swipe->text = "SWIPE TO <b>PLAY</b>";
    swipe->fontSize = 72;
    swipe->setColor({0.3f, 0.24f, 0.48f, 1});
    auto* play = widget<Image>(s, root, "play", {0.5f, 0}, {0, 140}, {360, 120});
    play->shape = ImageShape::RoundedRectangle;
    play->cornerRadius = 60;
    play->setColor({0.3f, 0.85f, 0.4f, 1});
    auto* playIcon =
        widget<Image>(s, &play->transform(), "icon", {0.5f, 0.5f}, {-110, 0}, {70, 70});
    playIcon->setIcon(Icon::Play);
    auto* playText =
        widget<Label>(s, &play->transform(), "text", {0.5f, 0.5f}, {30, 0}, {240, 120});
    // The size comes from the tag in the text, not from fontSize as in the other labels.
    playText->text = "<size=54>PLAY</size>";
}

// The canvas must exist before the interface helpers run, since its transform is the parent they
// attach to.
void buildDemo(Scene& s) {
    addCameraAndLight(s);
    addPlatformsAndBricks(s);
    addConfetti(s);
    auto* canvasGo = s.createObject("Canvas");
    auto* canvas = canvasGo->addComponent<Canvas>();
    canvas->referenceResolution = {1080, 1920};
    // Zero scales by width alone. The test window is 540 wide against 1080, so a unit is half a
    // pixel and the 1170 pixels of height hold 2340 units instead of 1920. Widgets anchored to the
    // top and bottom therefore sit further apart than the reference suggests.
    canvas->matchWidthOrHeight = 0;
    Transform* root = &canvasGo->transform();
    addProgressBar(s, root);
    addCornerButtons(s, root);
    addPlayPrompt(s, root);
}

TEST(RenderDemo, DrawsTheDemoSceneToAPng) {
    // The last argument 0 keeps a value already set in the environment. This must run before the
    // window is created, as the GL driver reads the variable when it loads.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    WindowOptions o;
    o.width = 540;
    o.height = 1170;
    o.vsync = false;
    o.hidden = true;
    auto p = createWindowPlatform(o);
    VELMORA_NEEDS_DISPLAY(p != nullptr);
    // The engine takes over the platform and p is null from here on, which is why the display
    // check comes first.
    Engine engine(std::move(p), Engine::Options{});
    buildDemo(engine.scene());
    engine.runFrames(20);  // the confetti spreads
    const std::string path = std::string(VELMORA_BINARY_DIR) + "/render_demo.png";
    // Clears the picture of an earlier run, which would otherwise satisfy the existence check
    // below. Removing a file that isn't there is no error.
    std::filesystem::remove(path);
    ASSERT_TRUE(Application::captureScreenshot(path));
    // One more frame runs between the capture request and the file checks, so the request can be
    // served by that frame.
    engine.frame();
    EXPECT_TRUE(std::filesystem::exists(path));
    // Guards against a blank picture, since a single flat colour compresses to far less. If the
    // file is missing, file_size throws and the test fails here.
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    const RenderStats& s = RenderStats::last();
    // The scene holds 77 mesh renderers plus the interface, so this limit depends on objects being
    // drawn together and not one call each. The check doesn't stop the test, so the count is
    // recorded even when it is too high.
    EXPECT_LE(s.drawCalls, 20);
    RecordProperty("drawCalls", s.drawCalls);
}

}  // namespace
