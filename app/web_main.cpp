// velmora in a browser: mounts the store on IndexedDB, opens the WebGL 2 canvas and hands the
// frames to the browser's main-loop callback (never a loop of its own). The page's address may
// ask for a trace (?trace: JSON lines in /tmp/trace.jsonl, read through Module.FS), each frame's
// end and work time, the GPU's part included (?measure: Module.velmoraFrames.at / .ms), and frames
// as fast as they can be made instead of at the display's refresh (?uncapped).
#include <GLES3/gl3.h>
#include <emscripten.h>

#include <memory>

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
        std::move(platform), engine::Engine::Options{std::string(kStoreDir) + "/prefs.sqlite"});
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
