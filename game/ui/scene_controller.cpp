/*
 * Loads the game or menu scene by its name through the scene manager.
 */
#include "game/ui/scene_controller.h"

#include "engine/core/scene_manager.h"

void Velmora_SceneController::OpenGame() {
    engine::SceneManager::loadScene(GameScene);
}

void Velmora_SceneController::OpenMenu() {
    engine::SceneManager::loadScene(MenuScene);
}
