#pragma once
/// A small scene that shows the engine at work: a cube moved by a routine and the R key
/// reloading the scene. Registered as "Demo".
namespace engine {
class Scene;
}

namespace scenes {

void buildDemo(engine::Scene& scene);

}  // namespace scenes
