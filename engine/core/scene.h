#pragma once
/// The live scene: owns every GameObject, dispatches the component lifecycle and runs routines.
/// One Scene lives for the whole run; loading a scene empties it of everything that does not
/// survive loads and runs the next scene's builder into it.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new empty object under parent (null = root).
    GameObject* createObject(const std::string& name, Transform* parent = nullptr);
    /// Builds the template under parent; the new components' awake/onEnable run before return.
    GameObject* instantiate(const Template& t, Transform* parent = nullptr);
    /// Builds the template under parent at a world position and rotation.
    GameObject* instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    /// Builds a new copy of a live object from its template, keeping the original's world
    /// placement; null when the object has no template.
    GameObject* clone(const GameObject& original, Transform* parent = nullptr);

    /// Marks for destruction at the end of the frame, with all descendants.
    void destroy(GameObject* object);
    void destroy(Component* component);
    /// Destroys now. For tests and tools only.
    void destroyImmediate(GameObject* object);
    /// The object and its descendants survive scene loads (it is moved to the root).
    void dontDestroyOnLoad(GameObject* object);

    const std::vector<GameObject*>& roots() const { return _roots; }
    /// First active root or descendant with this name ("a/b" paths from a root), or null.
    GameObject* find(const std::string& nameOrPath) const;
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : _roots)
            if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : _roots)
            for (T* t : r->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }
    std::size_t objectCount() const { return _objects.size(); }

    RoutineScheduler& routines() { return _routines; }

    // Frame phases, called by the Engine in frame order.
    void runStarts();
    void fixedUpdate();
    void update();
    void lateUpdate();
    /// End-of-frame destroys (routines and scene loads are driven by the Engine).
    void flushDestroys();
    /// Destroys every object that does not survive loads, now.
    void clearForLoad();

    /// While a build scope is open, awake/onEnable of new components wait until it closes, so
    /// that a template's components see the whole tree when they wake.
    void beginBuild() { ++_buildDepth; }
    void endBuild();

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    void registerObject(std::unique_ptr<GameObject> object, Transform* parent);
    void registerComponent(Component* c);
    void wake(Component* c);
    void enable(Component* c);
    void disable(Component* c);
    void destroyNow(GameObject* object);
    void removeRoot(GameObject* object);
    void addRoot(GameObject* object);
    template <typename F>
    void dispatch(F&& call);
    /// Takes a component out of the dispatch list in constant time (its entry becomes null).
    void unlist(Component* c);
    /// Drops the null entries, keeping the order.
    void compactComponents();

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::vector<Component*> _components;  // in creation order; null where destroyed
    // Weak: a component may be destroyed (even immediately) before its turn comes.
    std::vector<Ref<Component>> _pendingStart;
    bool _startsDue = false;  // a component was added, woken or enabled since the last starts
    std::vector<Ref<Component>> _pendingWake;
    std::vector<Ref<GameObject>> _destroyQueue;
    std::vector<Ref<Component>> _componentDestroyQueue;
    RoutineScheduler _routines;
    int _buildDepth = 0;
    bool _componentsDirty = false;
    int _dispatching = 0;
};

/// Calls f and logs (never rethrows) any exception: one faulty callback never stops the frame.
void guarded(const char* what, const std::function<void()>& f);

}  // namespace engine
