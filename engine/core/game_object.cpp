/*
 * Keeps each object's cached activation in step with its ancestors and tells components about
 * changes. A change runs in two passes over the subtree: refreshActive updates the flags, then
 * propagateActivation wakes, enables or disables components through the scene.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name_)
    : name(std::move(name_)), _scene(scene), _transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    ENGINE_ASSERT(layer >= 0 && layer < 32);
    if (layer == _layer) return;
    _layer = layer;
    for (auto& c : _components) c->onLayerChanged();
}

void GameObject::refreshActive() {
    const Transform* p = _transform.parent();
    // Reads the parent's cached flag, so parents must be refreshed before their children.
    _activeInHierarchy = _activeSelf && (!p || p->gameObject()._activeInHierarchy);
    for (Transform* child : _transform.children()) child->gameObject().refreshActive();
}

void GameObject::setActive(bool active) {
    if (active == _activeSelf) return;
    const bool was = activeInHierarchy();
    _activeSelf = active;
    hierarchyActivationChanged(was);
}

void GameObject::hierarchyActivationChanged(bool wasActive) {
    refreshActive();  // every flag of the subtree is current before any callback runs
    const bool now = activeInHierarchy();
    if (now != wasActive) propagateActivation(now);
}

void GameObject::propagateActivation(bool nowActive) {
    // Indexed because a callback may add components to this object; those are visited too.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (nowActive) {
            if (!c->_awoken) _scene.wake(c);
            if (c->_enabled) _scene.enable(c);
        } else {
            // Disabled components are included, since they can own routines.
            _scene._routines.stopAll(c);
            _scene.disable(c);
        }
    }
    const auto children = _transform.children();
    // A child switched off itself was inactive before and stays so, and its subtree with it.
    for (Transform* child : children)
        if (child->gameObject()._activeSelf) child->gameObject().propagateActivation(nowActive);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Owner and list entry come before registration, whose callbacks may use both.
    raw->_gameObject = this;
    _components.push_back(std::move(c));
    _scene.registerComponent(raw);
}

// For an object that is not a root, this gives the number of roots.
int GameObject::rootIndex() const {
    const auto& r = _scene.roots();
    return static_cast<int>(std::find(r.begin(), r.end(), this) - r.begin());
}

}  // namespace engine
