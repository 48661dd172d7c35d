#include "scenes/scenes.h"

#include "engine/core/scene_manager.h"
#include "scenes/demo_scene.h"
#include "scenes/game_scene.h"

namespace scenes {

void registerAll(engine::SceneManager& manager) {
    manager.add("Demo", 0, buildDemo);
    manager.add("Game", 1, buildGame);
}

}  // namespace scenes
