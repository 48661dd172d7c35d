#include "scenes/scenes.h"

#include "engine/core/scene_manager.h"
#include "scenes/demo_scene.h"

namespace scenes {

void registerAll(engine::SceneManager& manager) {
    manager.add("Demo", 0, buildDemo);
}

}  // namespace scenes
