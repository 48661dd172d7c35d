#pragma once
/// Base of the widgets that take presses (Button, Toggle, InputField): interactable flag and the
/// colour tint of its target graphic (normal, pressed while held over it, disabled).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Graphic;

class Selectable : public Component {
public:
    bool interactable = true;
    /// The graphic tinted by the state; the Graphic on this object when left unset.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// interactable, and every canvas group above allows interaction.
    bool isInteractable() const;
    /// Held down by the pointer (which may have left it).
    bool isPressed() const { return _pressed; }
    bool isPressedAndOver() const { return _pressed && _over; }

    // Called by UiEventSystem.
    virtual void onPointerDown() {}
    virtual void onPointerUp() {}
    virtual void onPointerClick() {}

protected:
    friend class UiEventSystem;
    void start() override;
    void lateUpdate() override;
    void onDisable() override;
    Graphic* target() const;

private:
    bool _pressed = false;
    bool _over = false;
};

}  // namespace engine
