#pragma once
/// Registers every scene of the game with its name and build index.
namespace engine {
class SceneManager;
}

namespace scenes {

void registerAll(engine::SceneManager& manager);

}  // namespace scenes
