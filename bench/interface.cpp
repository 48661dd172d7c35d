// The heads-up interface's CPU cost per frame: laying out every widget of the game's HUD and
// building the interface mesh the renderer submits, and the whole frame of a scene holding only
// the interface (its components, the press handling, the layout and the mesh).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_mesh.h"
#include "engine/ui/ui_node.h"
#include "game/core/game_controller.h"
#include "game/ui/interface_controller.h"
#include "scenes/game_hud.h"

namespace {

struct HudScene {
    engine::Engine engine;
    std::vector<engine::UiNode> nodes;
    engine::UiMesh mesh;

    explicit HudScene(bool gameOver) {
        engine::Screen::set(1080, 2340, {0, 100, 1080, 2140});
        engine::Application::setDeviceIdPath(
            (std::filesystem::temp_directory_path() / "velmora-bench-device-id").string());
        // A controller that never starts: the interface listens to it, nothing else runs.
        engine::GameObject* dormant = engine.scene().createObject("game");
        dormant->setActive(false);
        Velmora_GameController::instance = dormant->addComponent<Velmora_GameController>();
        scenes::buildGameHud(engine.scene());
        engine.runFrames(2);
        if (gameOver) {
            Velmora_GameController::instance->onGameOver.invoke();
            engine.runFrames(40);  // the popup is open and its countdown ticking
        }
    }
    ~HudScene() { Velmora_GameController::instance = nullptr; }

    /// What the renderer's interface pass does on the CPU before it uploads the mesh.
    std::size_t layoutAndBuildMesh() {
        std::size_t quads = 0;
        for (engine::Canvas* canvas : engine::Canvas::rootCanvases(engine.scene())) {
            nodes.clear();
            engine::collectUiNodes(*canvas, nodes);
            mesh.clear();
            for (const engine::UiNode& node : nodes)
                for (const auto& c : node.object->components())
                    if (auto* g = dynamic_cast<engine::Graphic*>(c.get()); g && g->enabled())
                        g->populate(mesh, node, node.alpha);
            quads += static_cast<std::size_t>(mesh.quads);
        }
        return quads;
    }
};

void BM_HudLayoutAndMesh(benchmark::State& state) {
    HudScene hud(state.range(0) != 0);
    std::size_t quads = 0;
    for (auto _ : state) benchmark::DoNotOptimize(quads = hud.layoutAndBuildMesh());
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["widgets"] = static_cast<double>(hud.nodes.size());
}
BENCHMARK(BM_HudLayoutAndMesh)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"gameOver"})
    ->Unit(benchmark::kMicrosecond);

void BM_HudWholeFrame(benchmark::State& state) {
    HudScene hud(state.range(0) != 0);
    for (auto _ : state) {
        hud.engine.frame();
        benchmark::DoNotOptimize(hud.layoutAndBuildMesh());
    }
}
BENCHMARK(BM_HudWholeFrame)->Arg(0)->Arg(1)->ArgNames({"gameOver"})->Unit(benchmark::kMicrosecond);

}  // namespace
