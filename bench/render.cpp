// Rendering costs of a game-sized scene: 500 bricks of 5 shapes in two colours, 2 platforms, a
// hole, confetti and a splash, and a full interface of 30 widgets.
//   BM_SubmitScene         the draw calls of one frame and the main thread's time to build and
//                          submit it at the phone's 1080 x 2340: engine_cpu_ms is the engine's own
//                          work (culling, batching, interface), submit_ms adds the GL calls, which
//                          with Mesa's software renderer include its vertex processing.
//   BM_FrameRate540x1170   whole frames (update, draw, present) at 540 x 1170 in a window under
//                          Mesa's software renderer: frames per second.
//   BM_GameTheme540x1170   the real Game scene (level 12) in each scenery theme, frames per second
//                          and draw calls at 540 x 1170 under the software renderer.
//   BM_InterfaceBuild      laying out the 30 widgets, building their vertices and batches, no GPU.
//   BM_GameScene           the real Game scene as a player first sees it (level 1's menu, the
//                          interface on top) with the win confetti kept falling, in a shown window
//                          under Mesa's software renderer, uncapped: fps and ms per frame, then
//                          the ms of each pass over a second sample with every pass finished
//                          before the next (shadow, scene, particles, upscale, interface);
//                          also with the cross-promotion card or the game over card up.
//   BM_GameOverdraw        the same scene's fragments per screen pixel, pass by pass, at full
//                          scale and at 0.5, with each card.
// Argument "shadows": 0 the platforms receive shadows (the game's setting), 1 every object does,
// 2 no shadows. The window benchmarks are skipped without a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "engine/app/application.h"
#include "engine/app/window_platform.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_stats.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_mesh.h"
#include "engine/ui/ui_node.h"
#include "engine/ui/widget_kit.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/ui/interface_controller.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/promo/promo_card.h"
#include "platform/promo/promo_record.h"
#include "scenes/scenes.h"

using namespace engine;

namespace {

GameObject* place(Scene& s, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m, Vec3 pos,
                  Vec3 scale, float yaw = 0) {
    auto* go = s.createObject("o");
    go->transform().setPosition(pos);
    go->transform().setEulerAngles({0, yaw, 0});
    go->transform().setLocalScale(scale);
    go->addComponent<MeshRenderer>(std::move(mesh), std::move(m));
    return go;
}

template <typename T>
T* widget(Scene& s, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto* go = s.createObject("w", parent);
    auto* rt = go->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go->addComponent<T>();
}

ParticleSystem* particles(Scene& s, Vec3 pos, ParticleLook look, int count, float gravity) {
    auto* go = s.createObject("fx");
    go->transform().setPosition(pos);
    auto* ps = go->addComponent<ParticleSystem>();
    ps->look = look;
    ps->burstCount = count;
    ps->rateOverTime = float(count);  // a steady count of about `count` particles
    ps->maxParticles = 2 * count;
    ps->loop = true;
    ps->duration = 1.0f;
    ps->startLifetime = {0.8f, 1.2f};
    ps->gravityModifier = gravity;
    ps->startColors = {{1, 0.3f, 0.4f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 1, 1}};
    ps->setSeed(11);
    ps->play();
    return ps;
}

Canvas* gameInterface(Scene& s) {
    auto* canvasGo = s.createObject("Canvas");
    auto* canvas = canvasGo->addComponent<Canvas>();
    Transform* root = &canvasGo->transform();
    int widgets = 0;
    // Top bar: level label, progress bar with fill, coins with icon and label.
    auto* level = widget<Label>(s, root, {0.5f, 1}, {0, -100}, {600, 80});
    level->text = "LEVEL <color=#FF7A2F>12</color>";
    auto* bar = widget<Image>(s, root, {0.5f, 1}, {0, -170}, {640, 44});
    bar->shape = ImageShape::RoundedRectangle;
    bar->cornerRadius = 22;
    auto* fill = widget<Image>(s, &bar->transform(), {0.5f, 0.5f}, {0, 0}, {640, 44});
    fill->shape = ImageShape::RoundedRectangle;
    fill->cornerRadius = 22;
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0.6f;
    auto* coins = widget<Image>(s, root, {1, 1}, {-170, -70}, {280, 84});
    coins->shape = ImageShape::RoundedRectangle;
    coins->cornerRadius = 42;
    widget<Image>(s, &coins->transform(), {0, 0.5f}, {44, 0}, {64, 64})->setIcon(Icon::Coin);
    widget<Label>(s, &coins->transform(), {0.5f, 0.5f}, {30, 0}, {180, 84})->text = "1250";
    widgets += 6;
    // Menu buttons with icons (settings, no ads, shop, more games, skip).
    const Icon icons[5] = {Icon::Gear, Icon::NoAds, Icon::Cart, Icon::Star, Icon::Arrow};
    for (int i = 0; i < 5; ++i) {
        auto* b = widget<Image>(s, root, {0, 1}, {80, -80 - 140.0f * float(i)}, {110, 110});
        b->shape = ImageShape::RoundedRectangle;
        b->cornerRadius = 26;
        b->gameObject().addComponent<Button>();
        widget<Image>(s, &b->transform(), {0.5f, 0.5f}, {0, 0}, {76, 76})->setIcon(icons[i]);
        widgets += 2;
    }
    // Swipe hint, bonus banner, countdown ring with its number, popup parts.
    widget<Image>(s, root, {0.5f, 0}, {60, 420}, {150, 150})->setIcon(Icon::Hand);
    widget<Label>(s, root, {0.5f, 0}, {0, 280}, {900, 100})->text = "SWIPE TO <b>PLAY</b>";
    auto* ring = widget<Image>(s, root, {1, 0}, {-120, 360}, {150, 150});
    ring->shape = ImageShape::Ring;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillAmount = 0.7f;
    widget<Label>(s, &ring->transform(), {0.5f, 0.5f}, {0, 0}, {150, 150})->text = "4";
    widgets += 4;
    auto* panel = widget<Image>(s, root, {0.5f, 0.5f}, {0, 0}, {900, 700});
    panel->shape = ImageShape::RoundedRectangle;
    panel->cornerRadius = 40;
    panel->setColor({1, 1, 1, 0.9f});
    widget<Label>(s, &panel->transform(), {0.5f, 1}, {0, -90}, {800, 120})->text =
        "LEVEL COMPLETE!";
    for (int i = 0; i < 3; ++i)
        widget<Image>(s, &panel->transform(), {0.5f, 1}, {-160.0f + 160 * i, -240}, {120, 120})
            ->setIcon(Icon::Star);
    auto* next = widget<Image>(s, &panel->transform(), {0.5f, 0}, {0, 120}, {420, 130});
    next->shape = ImageShape::RoundedRectangle;
    next->cornerRadius = 65;
    next->gameObject().addComponent<Button>();
    widget<Label>(s, &next->transform(), {0.5f, 0.5f}, {0, 0}, {420, 130})->text = "NEXT";
    widget<Label>(s, &panel->transform(), {0.5f, 0.5f}, {0, -20}, {800, 200})->text =
        "You cleared every <color=#FF5050>red</color> brick and kept the "
        "<color=#40B0FF>blue</color> ones.";
    widgets += 8;
    auto* close = widget<Image>(s, &panel->transform(), {1, 1}, {-40, -40}, {70, 70});
    close->setIcon(Icon::Cross);
    widgets += 1;
    for (int i = widgets; i < 30; ++i)
        widget<Image>(s, root, {0, 0}, {40.0f + 30 * i, 40}, {20, 20})->shape = ImageShape::Circle;
    return canvas;
}

/// Who gets shadows: the platforms only (bricks cast but do not receive, the game's setting),
/// every object, or nobody.
enum class Shadows { Platforms = 0, Everything = 1, Off = 2 };

void buildScene(Scene& s, Shadows shadows) {
    auto* camGo = s.createObject("Main Camera");
    camGo->transform().setPosition({0, 15, -12.5f});
    camGo->transform().lookAt({0, 0, 2.2f});
    auto* cam = camGo->addComponent<Camera>();
    cam->fieldOfView = 52;
    cam->backgroundColor = {0.55f, 0.8f, 0.98f, 1};
    cam->isMainCamera = true;
    auto* lightGo = s.createObject("Light");
    lightGo->transform().setEulerAngles({40, 65, 0});
    auto* light = lightGo->addComponent<Light>();
    light->shadows = shadows != Shadows::Off;

    auto platform = Material::create({0.97f, 0.95f, 0.9f, 1});
    auto hole = Material::create({0.1f, 0.09f, 0.16f, 1});
    hole->lit = false;
    auto kill = Material::create({1, 0.42f, 0.36f, 1});
    auto save = Material::create({0.25f, 0.72f, 0.95f, 1});
    for (int p = 0; p < 2; ++p)
        place(s, Mesh::cube(), platform, {0, -0.25f, 14.174f * float(p)}, {9, 0.5f, 12})
            ->getComponent<MeshRenderer>()
            ->castShadows = false;
    place(s, Mesh::cylinder(), hole, {0.8f, 0.01f, -3.6f}, {1.9f, 0.02f, 1.9f})
        ->getComponent<MeshRenderer>()
        ->castShadows = false;
    const std::shared_ptr<Mesh> shapes[5] = {Mesh::cube(), Mesh::sphere(), Mesh::cylinder(),
                                             Mesh::cone(), Mesh::pyramid()};
    for (int i = 0; i < 500; ++i) {
        const int platformIndex = i / 250, k = i % 250;
        const Vec3 pos{-4.0f + 0.4f * float(k % 20) + 0.2f * float((k / 20) % 2), 0.15f,
                       -5.0f + 0.45f * float(k / 20) + 14.174f * float(platformIndex)};
        auto* brick =
            place(s, shapes[i % 5], (i % 7 == 0) ? save : kill, pos, Vec3(0.3f), float(i * 37));
        brick->getComponent<MeshRenderer>()->receiveShadows = shadows == Shadows::Everything;
    }
    particles(s, {0, 3, 2}, ParticleLook::Square, 150, 0.3f);
    particles(s, {0.8f, 0.2f, -3.6f}, ParticleLook::Circle, 60, 1.0f);
    gameInterface(s);
}

std::unique_ptr<Engine> windowEngine(benchmark::State& state, int w, int h, bool hidden,
                                     Shadows shadows) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.hidden = hidden;
    auto p = createWindowPlatform(o);
    if (!p) {
        state.SkipWithError("no display or no OpenGL ES 3.0 context (run under xvfb-run)");
        return nullptr;
    }
    auto e = std::make_unique<Engine>(std::move(p), Engine::Options{});
    buildScene(e->scene(), shadows);
    e->runFrames(3);
    return e;
}

void BM_SubmitScene(benchmark::State& state) {
    auto e = windowEngine(state, 1080, 2340, true, Shadows(state.range(0)));
    if (!e) return;
    double submit = 0, prepare = 0;
    for (auto _ : state) {
        e->frame();
        submit += RenderStats::last().submitMs;
        prepare += RenderStats::last().prepareMs;
    }
    const RenderStats& s = RenderStats::last();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_draws"] = s.shadowDrawCalls;
    state.counters["ui_draws"] = s.uiDrawCalls;
    state.counters["instances"] = s.instances;
    state.counters["particles"] = s.particles;
    state.counters["render_scale"] = s.renderScale;
    state.counters["shadow_map"] = s.shadowMapSize;
    state.counters["ui_quads"] = s.uiQuads;
    state.counters["submit_ms"] = submit / double(state.iterations());
    state.counters["engine_cpu_ms"] = prepare / double(state.iterations());
}
BENCHMARK(BM_SubmitScene)
    ->ArgName("shadows")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

/// CPU seconds used by every thread of the process (the software renderer's too).
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_FrameRate540x1170(benchmark::State& state) {
    auto e = windowEngine(state, 540, 1170, false, Shadows(state.range(0)));
    if (!e) return;
    const double cpu0 = processSeconds();
    for (auto _ : state) e->frame();
    const double cpuMs = (processSeconds() - cpu0) * 1000.0 / double(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // All threads' CPU per frame: on a machine with two free cores at most 2000 / this fps.
    state.counters["cpu_ms_all_threads"] = cpuMs;
    state.counters["draw_calls"] = RenderStats::last().drawCalls;
}
BENCHMARK(BM_FrameRate540x1170)
    ->ArgName("shadows")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

/// The real Game scene on level 12 in a scenery theme (0 default .. 4 city), interface and all,
/// at 540 x 1170 under Mesa's software renderer: frames per second and draw calls.
void BM_GameTheme540x1170(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    WindowOptions o;
    o.width = 540;
    o.height = 1170;
    o.vsync = false;
    auto p = createWindowPlatform(o);
    if (!p) {
        state.SkipWithError("no display or no OpenGL ES 3.0 context (run under xvfb-run)");
        return;
    }
    Engine e(std::move(p), Engine::Options{});
    scenes::registerAll(e.scenes());
    Prefs::setInt("theme_key", int(state.range(0)));
    Velmora_GameConfig::CSV = "12";
    e.scenes().loadNow(e.scene(), "Game");
    e.runFrames(2);
    // Throughput at full sharpness: no frame cap (the scene asks for 60 as it starts) and no
    // adaptive render scale.
    Application::setTargetFrameRate(-1);
    Application::setRenderScale(1);
    e.runFrames(28);
    const double cpu0 = processSeconds();
    for (auto _ : state) e.frame();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_all_threads"] =
        (processSeconds() - cpu0) * 1000.0 / double(state.iterations());
    state.counters["draw_calls"] = RenderStats::last().drawCalls;
    state.counters["ui_draws"] = RenderStats::last().uiDrawCalls;
    state.counters["instances"] = RenderStats::last().instances;
    Velmora_GameConfig::CSV.clear();
    Application::setRenderScale(0);
}
BENCHMARK(BM_GameTheme540x1170)
    ->ArgName("theme")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

/// What is up over the Game scene: its interface only, the cross-promotion card, or the game
/// over card.
enum class Card { None = 0, Promo = 1, GameOver = 2 };

/// The real Game scene as a player first sees it (level 1's menu, the interface on top) with
/// the win confetti kept falling and `card` up, in a shown window under Mesa's software renderer
/// at the given render scale (0: automatic), uncapped.
std::unique_ptr<Engine> gameScene(benchmark::State& state, int w, int h, float scale, Card card) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    auto p = createWindowPlatform(o);
    if (!p) {
        state.SkipWithError("no display or no OpenGL ES 3.0 context (run under xvfb-run)");
        return nullptr;
    }
    Assets::setRoot(VELMORA_ASSETS_DIR);
    Application::setRenderScale(scale);
    // An empty cloud: no promotion of the game's own pops up at the chain start (whether one
    // does is left to chance), so that each case shows the card it names.
    static const std::string emptyCloud = [] {
        char dir[] = "/tmp/velmora-bench-cloud-XXXXXX";
        return std::string("file://") + (mkdtemp(dir) ? dir : "/nonexistent");
    }();
    CloudSettings::setCommandLineAddress(emptyCloud);
    auto e = std::make_unique<Engine>(std::move(p), Engine::Options{});
    scenes::registerAll(e->scenes());
    e->scenes().loadNow(e->scene(), "Game");
    e->runFrames(5);
    Application::setTargetFrameRate(-1);  // the game asks for 60: measure what the machine holds
    if (auto* game = Velmora_GameController::instance.get(); game && game->confetti) {
        game->confetti->loop = true;
        game->confetti->rateOverTime = 120;
        game->confetti->play();
    }
    if (card == Card::Promo) {
        // The card as it pops up at a chain start with no image fetched (its tile instead).
        Canvas* c =
            engine::ui::canvas(e->scene(), "promotion canvas", nullptr, PromoCard::SortingOrder);
        PromoRecord r;
        r.m_Name = "Neon Noodle";
        r.m_Color = "#FF7A2F";
        r.m_Description = "Slurp the brightest noodles in town before the bowl runs dry.";
        c->gameObject().addComponent<PromoCard>()->present(r);
    } else if (card == Card::GameOver) {
        if (auto* ui = Velmora_InterfaceController::Instance.get(); ui && ui->gameOverPopup)
            ui->gameOverPopup->setActive(true);
    }
    e->runFrames(240);  // the confetti fills the air and any automatic choice has settled
    const auto cards = e->scene().findObjectsOfType<PromoCard>();
    const auto shown =
        std::count_if(cards.begin(), cards.end(), [](PromoCard* c) { return c->visible(); });
    if (shown != (card == Card::Promo ? 1 : 0)) {
        state.SkipWithError("the cross-promotion cards on screen are not the case's");
        return nullptr;
    }
    return e;
}

void BM_GameScene(benchmark::State& state) {
    auto engine = gameScene(state, int(state.range(0)), int(state.range(1)),
                            float(state.range(2)) / 100.0f, Card(state.range(3)));
    if (!engine) return;
    Engine& e = *engine;
    for (auto _ : state) e.frame();
    const RenderStats& s = RenderStats::last();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["particles"] = s.particles;
    state.counters["render_scale"] = s.renderScale;
    state.counters["shadow_map"] = s.shadowMapSize;

    RenderStats::timePasses = true;
    constexpr int kSample = 60;
    RenderStats sum;
    for (int i = 0; i < kSample; ++i) {
        e.frame();
        const RenderStats& f = RenderStats::last();
        sum.shadowMs += f.shadowMs;
        sum.sceneMs += f.sceneMs;
        sum.particlesMs += f.particlesMs;
        sum.upscaleMs += f.upscaleMs;
        sum.interfaceMs += f.interfaceMs;
        sum.prepareMs += f.prepareMs;
    }
    RenderStats::timePasses = false;
    Application::setRenderScale(0);
    state.counters["shadow_ms"] = sum.shadowMs / kSample;
    state.counters["scene_ms"] = sum.sceneMs / kSample;
    state.counters["particles_ms"] = sum.particlesMs / kSample;
    state.counters["upscale_ms"] = sum.upscaleMs / kSample;
    state.counters["interface_ms"] = sum.interfaceMs / kSample;
    state.counters["engine_cpu_ms"] = sum.prepareMs / kSample;  // culling, batching, interface
}
BENCHMARK(BM_GameScene)
    ->ArgNames({"w", "h", "scale%", "card"})  // scale 0: automatic; card: none, promo, game over
    ->Args({1080, 2340, 0, 0})
    ->Args({1080, 2340, 0, 1})
    ->Args({1080, 2340, 0, 2})
    ->Args({540, 1170, 0, 0})
    ->Args({824, 1830, 0, 0})  // the web build's measured size
    ->Args({1080, 2340, 100, 0})
    ->Args({540, 1170, 100, 0})
    ->Args({1080, 2340, 50, 0})  // half scale: the upscale filter changes at and below it
    ->Args({540, 1170, 50, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();

/// Fragments drawn per screen pixel in each pass of one Game scene frame at 1080 x 2340, counted
/// by the GPU (the same on every machine: what a phone's GPU would have to fill).
void BM_GameOverdraw(benchmark::State& state) {
    auto engine =
        gameScene(state, 1080, 2340, float(state.range(0)) / 100.0f, Card(state.range(1)));
    if (!engine) return;
    RenderStats::countFragments = true;
    for (auto _ : state) engine->frame();
    RenderStats::countFragments = false;
    Application::setRenderScale(0);
    const RenderStats& s = RenderStats::last();
    const double px = double(s.width) * s.height;
    state.counters["overdraw"] = s.overdraw();
    state.counters["shadow"] = s.fragments.shadow / px;
    state.counters["scene"] = s.fragments.scene / px;
    state.counters["particles"] = s.fragments.particles / px;
    state.counters["upscale"] = s.fragments.upscale / px;
    state.counters["interface"] = s.fragments.interface / px;
}
BENCHMARK(BM_GameOverdraw)
    ->ArgNames({"scale%", "card"})  // card: none, promo, game over
    ->ArgsProduct({{100, 50}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_InterfaceBuild(benchmark::State& state) {
    Engine engine;
    Canvas* canvas = gameInterface(engine.scene());
    engine.frame();
    std::vector<UiNode> nodes;
    UiMesh mesh;
    for (auto _ : state) {
        nodes.clear();
        mesh.clear();
        collectUiNodes(*canvas, nodes);
        for (const UiNode& n : nodes)
            for (const auto& c : n.object->components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
                    g->populate(mesh, n, n.alpha);
        mesh.batch();
        benchmark::DoNotOptimize(mesh.drawIndices.data());
    }
    state.counters["widgets"] = double(nodes.size() - 1);
    state.counters["quads"] = mesh.quads;
    state.counters["batches"] = double(mesh.batches.size());
}
BENCHMARK(BM_InterfaceBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
