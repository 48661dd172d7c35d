/*
 * Answers a component's questions through its GameObject and passes enabling and routines on to
 * the scene. The methods need the owner that GameObject::attach sets.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Transform& Component::transform() const {
    return _gameObject->transform();
}
Scene& Component::scene() const {
    return _gameObject->scene();
}
const std::string& Component::name() const {
    return _gameObject->name;
}

void Component::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Here only the flag changes; propagateActivation reads it when the object becomes active.
    if (!_gameObject->activeInHierarchy() || !_awoken) return;
    if (enabled)
        scene().enable(this);
    else
        scene().disable(this);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyPending && _gameObject->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine routine) {
    // The routine is dropped unstarted. A merely disabled component may still start one.
    if (!_gameObject->activeInHierarchy() || _destroyPending)
        return {};  // as on an inactive object
    return scene().routines().start(std::move(routine), this);
}

void Component::stopAllRoutines() {
    scene().routines().stopAll(this);
}

}  // namespace engine
