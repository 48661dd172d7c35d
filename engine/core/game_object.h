#pragma once
/// A scene object: name, layer, activation, one Transform and its components. Owned by its
/// Scene; hold it with Ref<GameObject> wherever it may be destroyed under you.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"

namespace engine {

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;

    Scene& scene() const { return _scene; }
    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }

    int layer() const { return _layer; }
    /// Layer 0..31; components hear of the change through onLayerChanged.
    void setLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    /// Active itself and every ancestor active (cached: hierarchy changes keep it current).
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void setActive(bool active);

    /// Adds a component; awake and onEnable run before this returns (when the object is active
    /// and no template is being built; otherwise when the build finishes or at activation).
    template <typename T, typename... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }

    template <typename T>
    T* getComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants depth-first in child order.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* child : _transform.children())
            if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* getComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    /// The template this object was instantiated from (empty for objects built by hand).
    const Template& sourceTemplate() const { return _template; }
    bool survivesSceneLoad() const { return _survives; }
    bool destroyPending() const { return _destroyPending; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    template <typename T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        // In place: a vector per object made this walk cost more than what it finds.
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) out.push_back(t);
        for (Transform* child : _transform.children())
            child->gameObject().collect<T>(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> c);
    int rootIndex() const;
    /// Called after activeSelf or the parent changed: runs awake/onEnable/onDisable where the
    /// hierarchy activation flipped.
    void hierarchyActivationChanged(bool wasActive);
    void propagateActivation(bool nowActive);
    void refreshActive();

    Scene& _scene;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    Template _template;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _survives = false;
    bool _destroyPending = false;
};

template <typename T>
T* Component::getComponent() const {
    return _gameObject->getComponent<T>();
}
template <typename T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return _gameObject->getComponentInChildren<T>(includeInactive);
}

}  // namespace engine
