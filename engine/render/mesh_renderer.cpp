/*
 * Enabling a renderer puts it in the registry shared by the class, disabling or destroying takes
 * it out, and _registryIndex goes with each call.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/component_registry.h"

namespace engine {

using Registry = FastRegistry<MeshRenderer>;

MeshRenderer::~MeshRenderer() {
    Registry::remove(_registryIndex);
}
void MeshRenderer::onEnable() {
    Registry::add(this, _registryIndex);
}
void MeshRenderer::onDisable() {
    Registry::remove(_registryIndex);
}
const std::vector<MeshRenderer*>& MeshRenderer::all() {
    return Registry::all();
}

}  // namespace engine
