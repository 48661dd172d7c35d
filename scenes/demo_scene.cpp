/*
 * Builds a scene of one object whose component runs an endless coroutine, moving it one step a
 * frame and tracing the end of each lap.
 */
#include "scenes/demo_scene.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/trace.h"

namespace scenes {
namespace {

class Swinger : public engine::Component {
protected:
    void start() override { startRoutine(swing()); }
    void update() override {
        if (engine::Input::keyDown(engine::Key::R)) engine::SceneManager::loadScene("Demo");
    }

private:
    engine::Routine swing() {
        for (int lap = 0;; ++lap) {
            // A step is a frame, not a time, so a lap is quicker at a higher frame rate. x is 2 at
            // t = 0.25 and -2 at t = 0.75.
            for (float t = 0; t < 1; t += 0.05f) {
                transform().setLocalPosition({std::sin(t * 6.2831853f) * 2, 0.5f, 0});
                co_await engine::nextFrame();
            }
            engine::Trace::emit("event", "lap", {{"lap", lap}});
            co_await engine::seconds(0.5f);
        }
    }
};

}  // namespace

void buildDemo(engine::Scene& scene) {
    engine::GameObject* cube = scene.createObject("cube");
    cube->addComponent<Swinger>();
    engine::Log::info("demo scene built");
}

}  // namespace scenes
