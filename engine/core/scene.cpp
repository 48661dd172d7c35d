/*
 * Keeps a tree of game objects and drives their components through awake, onEnable, start, the
 * per-frame updates, onDisable and onDestroy. New components enter a flat list that the update
 * passes walk, and a second list that holds them until start can run. While a build is open, awake
 * and onEnable are held back, so a component never sees its object half made. Destroy requests are
 * queued as Refs and carried out by flushDestroys, while destroyNow tears a subtree down at once.
 * Callbacks may create or destroy objects in the middle of a walk, which is why the loops use
 * Refs, indices and moved-out queues.
 */
#include "engine/core/scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {

// Runs f and returns normally even when it throws; the second handler catches what does not derive
// from std::exception, which has no message to log.
void guarded(const char* what, const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(fmt::format("{}: exception: {}", what, e.what()));
    } catch (...) {
        Log::error(fmt::format("{}: unknown exception", what));
    }
}

// Calls one lifecycle method of one component; exceptions are logged, never propagated.
#define ENGINE_CALL(component, method)                                                             \
    do {                                                                                           \
        try {                                                                                      \
            (component)->method();                                                                 \
        } catch (const std::exception& e) {                                                        \
            Log::error(                                                                            \
                fmt::format("{} of '{}': exception: {}", #method, (component)->name(), e.what())); \
        } catch (...) {                                                                            \
            Log::error(                                                                            \
                fmt::format("{} of '{}': unknown exception", #method, (component)->name()));       \
        }                                                                                          \
    } while (0)

Scene::Scene() = default;

Scene::~Scene() {
    // Every object goes through onDisable and onDestroy, so that singletons clear their static
    // instance and listeners unsubscribe before the next scene (or test) starts.
    _destroyQueue.clear();
    while (!_roots.empty()) destroyNow(_roots.back());
    // Component routines were stopped with their owners; this also ends those started without an
    // owner.
    _routines.stopEverything();
    _components.clear();
    _objects.clear();
}

GameObject* Scene::createObject(const std::string& name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, name);
    GameObject* raw = object.get();
    registerObject(std::move(object), parent);
    return raw;
}

// Takes ownership and links the object under its parent, or lists it as a root. A child must
// refresh its cached activation here, because the parent may be inactive; a root has no ancestor
// to ask.
void Scene::registerObject(std::unique_ptr<GameObject> object, Transform* parent) {
    GameObject* raw = object.get();
    _objects.emplace(raw, std::move(object));
    if (parent) {
        raw->_transform._parent = parent;
        parent->_children.push_back(&raw->_transform);
        raw->_transform.markDirty();
        raw->refreshActive();
    } else {
        _roots.push_back(raw);
    }
}

void Scene::removeRoot(GameObject* object) {
    std::erase(_roots, object);
}
// An object already listed keeps its place and is not added twice; the order of roots decides
// which match find returns.
void Scene::addRoot(GameObject* object) {
    if (std::find(_roots.begin(), _roots.end(), object) == _roots.end()) _roots.push_back(object);
}

GameObject* Scene::instantiate(const Template& t, Transform* parent) {
    beginBuild();
    GameObject* object = createObject(t.name(), parent);
    // Stored before the build so that clone can later build another object from the same template.
    object->_template = t;
    try {
        t.build(*object);
    } catch (const std::exception& e) {
        // The partly built object is kept and returned, and endBuild below still runs, so the
        // build depth stays balanced.
        Log::error(fmt::format("building '{}': exception: {}", t.name(), e.what()));
    }
    endBuild();
    return object;
}

GameObject* Scene::instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    // The outer build delays awake until the position is set. From depth 0, this call makes it 1,
    // the inner instantiate goes to 2 and back to 1 without waking anything, and the endBuild
    // below reaches 0 and wakes the components.
    beginBuild();
    GameObject* object = instantiate(t, parent);
    object->transform().setPositionAndRotation(position, rotation);
    endBuild();
    return object;
}

// Builds afresh from the template, then carries over name, position, rotation and local scale;
// changes made to the original's components since then are not copied. Returns null for an object
// that has no template.
GameObject* Scene::clone(const GameObject& original, Transform* parent) {
    if (!original.sourceTemplate()) return nullptr;
    beginBuild();
    GameObject* copy = instantiate(original.sourceTemplate(), parent);
    copy->name = original.name;
    copy->transform().setPositionAndRotation(original.transform().position(),
                                             original.transform().rotation());
    copy->transform().setLocalScale(original.transform().localScale());
    endBuild();
    return copy;
}

void Scene::registerComponent(Component* c) {
    // The index lets unlist find the entry without a search; it must match the component's place
    // in _components.
    c->_sceneIndex = _components.size();
    _components.push_back(c);
    _pendingStart.push_back(c);
    _startsDue = true;
    if (_buildDepth > 0) {
        _pendingWake.push_back(c);
        return;
    }
    if (c->_gameObject->activeInHierarchy()) {
        wake(c);
        if (c->_enabled) enable(c);
    }
}

void Scene::endBuild() {
    // Only the outermost build wakes components; nested ones leave them in _pendingWake.
    if (--_buildDepth > 0) return;
    // Moved out first, because an awake may instantiate objects, which fills and empties
    // _pendingWake again during this loop.
    auto pending = std::move(_pendingWake);
    _pendingWake.clear();
    for (auto& ref : pending) {
        Component* c = ref.get();
        // Components of an inactive object are dropped from this list unwoken; they stay in
        // _pendingStart until activation wakes them.
        if (!c || c->_destroyPending || !c->_gameObject->activeInHierarchy()) continue;
        wake(c);
        if (c->_enabled && ref) enable(c);
    }
}

void Scene::wake(Component* c) {
    if (c->_awoken) return;
    // Set before the call, so awake runs at most once, even if it throws or leads back here.
    c->_awoken = true;
    _startsDue = true;
    ENGINE_CALL(c, awake);
}

// Pairs with disable through _enableCalled: onEnable is not repeated without an onDisable between,
// and onDisable runs only after an onEnable. A component being destroyed cannot be enabled again.
void Scene::enable(Component* c) {
    if (c->_enableCalled || c->_destroyPending) return;
    c->_enableCalled = true;
    _startsDue = true;
    ENGINE_CALL(c, onEnable);
}

void Scene::disable(Component* c) {
    if (!c->_enableCalled) return;
    c->_enableCalled = false;
    ENGINE_CALL(c, onDisable);
}

// Only marks and queues the object; its components go on receiving updates until flushDestroys. A
// second request is ignored.
void Scene::destroy(GameObject* object) {
    if (!object || object->_destroyPending) return;
    object->_destroyPending = true;
    _destroyQueue.emplace_back(object);
}

void Scene::destroy(Component* component) {
    if (!component || component->_destroyPending) return;
    // The same component may be queued twice: once the first entry has freed it, the second Ref
    // reads null and is skipped.
    _componentDestroyQueue.emplace_back(component);
}

// Makes the object a root, because clearForLoad checks the survive flag on roots only; its
// descendants survive along with it.
void Scene::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    object->transform().setParent(nullptr, true);
    object->_survives = true;
}

namespace {
void collectSubtree(GameObject* object, std::vector<GameObject*>& out) {
    out.push_back(object);
    for (Transform* child : object->transform().children())
        collectSubtree(&child->gameObject(), out);
}
}  // namespace

// Tears down in passes over the whole subtree: every onDisable runs before the first onDestroy,
// then the components leave the scene list, the top object is unlinked, and the objects are freed
// last. An onDestroy can therefore still reach other objects of the subtree.
void Scene::destroyNow(GameObject* object) {
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    // Callbacks may destroy objects of this subtree themselves; each pass resolves the Refs again
    // and skips those already gone.
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
    for (GameObject* o : subtree) o->_destroyPending = true;
    for (auto& ref : refs)
        if (GameObject* o = ref.get())
            for (std::size_t i = 0; i < o->_components.size(); ++i)
                disable(o->_components[i].get());
    for (auto& ref : refs) {
        GameObject* o = ref.get();
        if (!o) continue;
        for (std::size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            _routines.stopAll(c);
            c->_destroyPending = true;
            if (c->_awoken) ENGINE_CALL(c, onDestroy);
            _routines.stopAll(c);  // onDestroy may not start routines that outlive it
        }
    }
    // Each entry is nulled where it stands: erasing them would scan every component of the
    // scene once per destroyed object, and a scene of many objects would take quadratic time.
    for (auto& ref : refs)
        if (GameObject* o = ref.get())
            for (const auto& c : o->_components) unlist(c.get());
    if (Ref<GameObject> root = object; root) {
        if (object->transform().parent())
            object->transform().detach();
        else
            removeRoot(object);
    }
    for (auto& ref : refs)
        if (GameObject* o = ref.get()) _objects.erase(o);
}

void Scene::destroyImmediate(GameObject* object) {
    if (!object) return;
    destroyNow(object);
}

void Scene::flushDestroys() {
    // Repeats until both queues are empty, so what an onDisable or onDestroy queues is destroyed
    // in this same flush. Each batch is moved out first, since callbacks append to the live queue.
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        auto components = std::move(_componentDestroyQueue);
        _componentDestroyQueue.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            disable(c);
            _routines.stopAll(c);
            c->_destroyPending = true;
            if (c->_awoken) ENGINE_CALL(c, onDestroy);
            _routines.stopAll(c);
            unlist(c);
            auto& list = c->_gameObject->_components;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        auto objects = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) destroyNow(o);
    }
}

void Scene::clearForLoad() {
    _destroyQueue.clear();
    // A copy, because destroyNow removes entries from _roots.
    const auto roots = _roots;
    for (GameObject* r : roots)
        if (!r->_survives) destroyNow(r);
}

void Scene::unlist(Component* c) {
    // Makes a second call for the same component do nothing, as its slot then holds null or
    // another component.
    if (c->_sceneIndex >= _components.size() || _components[c->_sceneIndex] != c) return;
    _components[c->_sceneIndex] = nullptr;
    _componentsDirty = true;
}

// Closes the gaps and renumbers. With A, B, C at 0, 1, 2 and B unlisted, the list A, null, C
// becomes A, C, and C's index changes from 2 to 1.
void Scene::compactComponents() {
    std::erase(_components, nullptr);
    for (std::size_t i = 0; i < _components.size(); ++i) _components[i]->_sceneIndex = i;
    _componentsDirty = false;
}

template <typename F>
void Scene::dispatch(F&& call) {
    // Compacts only when no pass is running; shifting entries under a running loop would make it
    // skip components.
    if (_componentsDirty && _dispatching == 0) compactComponents();
    ++_dispatching;
    // Components added during the pass lie beyond n and wait for the next one.
    const std::size_t n = _components.size();
    for (std::size_t i = 0; i < n && i < _components.size(); ++i) {
        Component* c = _components[i];
        if (c && c->_started && c->_enabled && !c->_destroyPending &&
            c->_gameObject->activeInHierarchy())
            call(c);
    }
    --_dispatching;
}

void Scene::runStarts() {
    // A waiting component can only become ready by being added, woken or enabled: until one
    // is, the walk would start nothing (the hidden cards keep hundreds waiting every frame).
    if (_pendingStart.empty() || !_startsDue) return;
    // Cleared before the walk: if a start wakes or enables a component already put in waiting, the
    // flag is set again and the next call retries it.
    _startsDue = false;
    std::vector<Ref<Component>> waiting;
    for (std::size_t i = 0; i < _pendingStart.size(); ++i) {  // start may add components
        // Copied, since a start that adds components may reallocate _pendingStart.
        Ref<Component> ref = _pendingStart[i];
        Component* c = ref.get();
        if (!c || c->_started || c->_destroyPending) continue;
        if (!c->_awoken || !c->isActiveAndEnabled()) {
            waiting.push_back(ref);
            continue;
        }
        // Lets dispatch reach the component from now on, and keeps start from running twice if it
        // throws.
        c->_started = true;
        ENGINE_CALL(c, start);
    }
    _pendingStart = std::move(waiting);
}

void Scene::fixedUpdate() {
    dispatch([](Component* c) { ENGINE_CALL(c, fixedUpdate); });
}
void Scene::update() {
    dispatch([](Component* c) { ENGINE_CALL(c, update); });
}
void Scene::lateUpdate() {
    dispatch([](Component* c) { ENGINE_CALL(c, lateUpdate); });
}

// With a slash, the first part names an active root and the rest is looked up below it:
// "Menu/Play/Icon" searches "Play/Icon" under each root "Menu" until one has it. Without one, the
// first match in depth-first order is returned, or null.
GameObject* Scene::find(const std::string& nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        const std::string head = nameOrPath.substr(0, slash);
        for (GameObject* r : _roots)
            if (r->name == head && r->activeInHierarchy())
                if (Transform* t = r->transform().find(nameOrPath.substr(slash + 1)))
                    return &t->gameObject();
        return nullptr;
    }
    std::vector<GameObject*> stack(_roots.rbegin(), _roots.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips the whole subtree; activeSelf is enough because the walk comes down only through
        // active parents.
        if (!o->activeSelf()) continue;
        if (o->name == nameOrPath) return o;
        const auto& ch = o->transform().children();
        // Pushed in reverse so that the first child is popped, and searched, first.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

}  // namespace engine
