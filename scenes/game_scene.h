#pragma once
/// The "Game" scene: the chain of platforms, the hole, its detectors and the gravity field, the
/// fall detector, the camera rig, light, water and sky, the palette, and the heads-up interface.
namespace engine {
class Scene;
}

namespace scenes {

void buildGame(engine::Scene& scene);
/// The collision matrix of the game's layers (also used by tests that build parts by hand).
void setGameLayerCollisions();

}  // namespace scenes
