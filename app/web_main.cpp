// velmora in a browser: mounts the store on IndexedDB, opens the WebGL 2 canvas and hands the
// frames to the browser's main-loop callback (never a loop of its own). The page's address may
// ask for a trace (?trace: JSON lines in /tmp/trace.jsonl, read through Module.FS), each frame's
// end and work time, the GPU's part included (?measure: Module.velmoraFrames.at / .ms), and frames
// as fast as they can be made instead of at the display's refresh (?uncapped), and the seed of
// the random numbers (?seed=7: every random choice of a run repeats, as with the headless --seed).
#include <GLES3/gl3.h>
#include <emscripten.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/app/web_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/core/game_controller.h"
#include "game/ui/save_notice.h"
#include "scenes/scenes.h"

// The page's side, in web_main.js (given to the linker as a JavaScript library).
extern "C" {
int velmora_page_asks(const char* flag);
void velmora_page_value(const char* name, char* out, int size);
void velmora_page_started(int ok);
void velmora_page_frame(double ms);
void velmora_page_chain();
}

namespace {

// IndexedDB-backed folder of the store and the device id.
constexpr const char* kStoreDir = "/velmora";

std::unique_ptr<engine::Engine>& theEngine() {
    static std::unique_ptr<engine::Engine> engine;
    return engine;
}

bool measured = false;

// ?seed=K as --seed K; anything but a whole number keeps the default, with a line saying so.
std::uint64_t pageSeed() {
    std::uint64_t seed = engine::Engine::Options{}.seed;
    if (!velmora_page_asks("seed")) return seed;
    char text[32] = {};
    velmora_page_value("seed", text, sizeof text);
    const std::string s = text;
    std::uint64_t asked = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), asked);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        engine::Log::warning(
            fmt::format("web: the page's seed '{}' is not a whole number; seed {}", s, seed));
        return seed;
    }
    return asked;
}

// Each chain's start reaches the page, which switches to a new build or offers the install there,
// between chains. Every "Game" scene load makes a new controller, heard once.
void watchChains() {
    static engine::Ref<Velmora_GameController> heard;
    Velmora_GameController* controller = Velmora_GameController::instance.get();
    if (!controller || heard.get() == controller) return;
    heard = controller;
    controller->onNewGame.add([](Velmora_Level*) { velmora_page_chain(); });
}

void frame() {
    const double start = emscripten_get_now();
    watchChains();
    theEngine()->frame();  // the platform waits for the GPU's part of the frame
    if (measured) velmora_page_frame(emscripten_get_now() - start);
}

void start() {
    if (velmora_page_asks("trace")) engine::Trace::open("/tmp/trace.jsonl");
    measured = velmora_page_asks("measure") || velmora_page_asks("uncapped");
    const bool uncapped = velmora_page_asks("uncapped");
    engine::Application::setDeviceIdPath(std::string(kStoreDir) + "/device-id");
    auto platform = engine::createWebPlatform(uncapped);
    if (!platform) {
        velmora_page_started(0);
        return;
    }
    auto& e = theEngine();
    e = std::make_unique<engine::Engine>(
        std::move(platform),
        engine::Engine::Options{std::string(kStoreDir) + "/prefs.sqlite", pageSeed()});
    // Every write is copied to IndexedDB at once, so a reload or a closed tab keeps it.
    e->prefs().setWriteListener(engine::persistWebStorage);
    Velmora_SaveNotice::watch(e->prefs());
    scenes::registerAll(e->scenes());
    e->scenes().loadNow(e->scene(), 0);
    engine::Application::deviceId();
    engine::persistWebStorage();
    // The 3D pass's resolution as on the desktop: the player's setting in percent (0: automatic).
    engine::Application::setRenderScale(float(engine::Prefs::getInt("render_scale", 0)) / 100.0f);
    velmora_page_started(1);
    emscripten_set_main_loop(frame, 0, false);
    if (uncapped) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

}  // namespace

int main() {
    engine::mountWebStorage(kStoreDir, start);
    return 0;
}
