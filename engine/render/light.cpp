/*
 * Lights join a shared registry when enabled and leave it when disabled; main() takes the first
 * active one from it.
 */
#include "engine/render/light.h"

#include "engine/core/game_object.h"
#include "engine/render/component_registry.h"

namespace engine {

using Registry = ComponentRegistry<Light>;

// Removal here as well keeps the registry from holding a pointer to a destroyed light.
Light::~Light() {
    Registry::remove(this);
}
void Light::onEnable() {
    Registry::add(this);
}
void Light::onDisable() {
    Registry::remove(this);
}
const std::vector<Light*>& Light::all() {
    return Registry::all();
}

Light* Light::main() {
    for (Light* l : Registry::all())
        if (l->isActiveAndEnabled()) return l;
    // Callers must handle null: no light may be active.
    return nullptr;
}

Vec3 Light::direction() const {
    return glm::normalize(transform().rotation() * Vec3(0, 0, 1));
}

}  // namespace engine
