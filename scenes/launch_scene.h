#pragma once
/// The launch scene (build index 0): the game's name on a splash for 3.5 s of game time while a
/// bar fills, then the scene at build index 1.
namespace engine {
class Scene;
}

namespace scenes {

void buildLaunch(engine::Scene& scene);

}  // namespace scenes
