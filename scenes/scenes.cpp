/*
 * Hands the manager two scene builders, Launch at index 0 and Game at 1.
 */
#include "scenes/scenes.h"

#include "engine/core/scene_manager.h"
#include "scenes/game_scene.h"
#include "scenes/launch_scene.h"

namespace scenes {

void registerAll(engine::SceneManager& manager) {
    manager.add("Launch", 0, buildLaunch);
    manager.add("Game", 1, buildGame);
}

}  // namespace scenes
