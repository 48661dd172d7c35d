#pragma once
/// Base of every behaviour attached to a GameObject. Lifecycle, in order: awake (once, when the
/// object is first active), onEnable, start (once, before the first fixedUpdate/update),
/// fixedUpdate, trigger callbacks, update, lateUpdate, onDisable, onDestroy. Callbacks run on the
/// main thread; an exception thrown from one is logged and the frame goes on.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Scene;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    Scene& scene() const;
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <typename T>
    T* getComponent() const;
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;

    /// Starts a routine owned by this component; its first step runs before this returns.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle) { handle.stop(); }
    void stopAllRoutines();

protected:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

public:
    // Physics callbacks: `other` is the collider of the other object.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    /// Engine hooks: the object's layer or world placement was changed by code.
    virtual void onLayerChanged() {}

private:
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false;  // onEnable ran and onDisable has not since
    bool _destroyPending = false;
    std::size_t _sceneIndex = 0;  // its place in the scene's list of components
    int _routineCount = 0;
};

}  // namespace engine
