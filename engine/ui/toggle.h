#pragma once
/// An on/off switch: a click flips it; the `graphic` (a check mark or knob) is shown while on.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine {

class GameObject;

class Toggle : public Selectable {
public:
    /// Shown while on, hidden while off (its object is activated and deactivated).
    Ref<GameObject> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    /// Changes the state; onValueChanged is raised when it changed and notify is set.
    void setIsOn(bool on, bool notify = true);
    void onPointerClick() override;

protected:
    void start() override;

private:
    void showGraphic();
    bool _isOn = true;
};

}  // namespace engine
