/*
 * Keeps a table of scenes and swaps the live scene's content for a chosen entry. load records a
 * request that applyPending carries out later, while loadNow goes straight to build; both paths
 * share the same lookup and clearing steps.
 */
#include "engine/core/scene_manager.h"

#include <fmt/format.h>

#include "engine/core/current_engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"

namespace engine {

void SceneManager::add(std::string name, int buildIndex, Builder builder) {
    _scenes.push_back({std::move(name), buildIndex, std::move(builder)});
}

// Returns a position in _scenes, not a build index; _pending and _active hold such positions too.
// With duplicate names the first one added wins.
int SceneManager::find(const std::string& name) const {
    for (std::size_t i = 0; i < _scenes.size(); ++i)
        if (_scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

int SceneManager::find(int buildIndex) const {
    for (std::size_t i = 0; i < _scenes.size(); ++i)
        if (_scenes[i].index == buildIndex) return static_cast<int>(i);
    return -1;
}

bool SceneManager::load(const std::string& name) {
    const int e = find(name);
    if (e < 0)
        Log::error(fmt::format("scene '{}' is not registered", name));
    else
        _pending = e;
    return e >= 0;
}

bool SceneManager::load(int buildIndex) {
    const int e = find(buildIndex);
    if (e < 0)
        Log::error(fmt::format("no scene with build index {}", buildIndex));
    else
        _pending = e;
    return e >= 0;
}

void SceneManager::applyPending(Scene& scene) {
    if (_pending < 0) return;
    const int e = _pending;
    // Cleared before building, so a load requested by the builder itself stays pending instead of
    // being wiped.
    _pending = -1;
    build(scene, e);
}

bool SceneManager::loadNow(Scene& scene, const std::string& name) {
    const int e = find(name);
    // The lookup fails again inside load, which logs the error and returns false without
    // scheduling anything.
    if (e < 0) return load(name);
    build(scene, e);
    return true;
}

bool SceneManager::loadNow(Scene& scene, int buildIndex) {
    const int e = find(buildIndex);
    if (e < 0) return load(buildIndex);
    build(scene, e);
    return true;
}

void SceneManager::build(Scene& scene, int entry) {
    scene.clearForLoad();
    _active = entry;
    const Entry& s = _scenes[entry];
    Log::info(fmt::format("scene load: {} ({})", s.name, s.index));
    Trace::emit("scene", s.name, {{"index", s.index}});
    scene.beginBuild();
    // guarded absorbs a builder's exception, so endBuild still runs and wakes whatever was built.
    guarded("scene builder", [&] { s.builder(scene); });
    scene.endBuild();
}

const std::string& SceneManager::activeName() const {
    static const std::string none;
    return _active >= 0 ? _scenes[_active].name : none;
}

SceneManager& SceneManager::instance() {
    return CurrentEngine::scenes();
}

}  // namespace engine
