#pragma once
/// Presses on interface widgets, run once per frame from the first root canvas's update (so it
/// works headless, with scripted input). The topmost raycast target under the pointer takes a
/// press; it goes to the nearest Selectable at or above that widget. A click is a press and a
/// release over the same selectable. Input is never consumed: the game still sees the press.
#include "engine/core/math.h"

namespace engine {

class GameObject;
class InputField;
class Scene;
class Selectable;

class UiEventSystem {
public:
    static void process(Scene& scene);
    /// The topmost widget that catches presses at a screen pixel (origin bottom-left), or null.
    static GameObject* raycast(Scene& scene, Vec2 pixels);
    /// The selectable a press at this pixel would go to, or null.
    static Selectable* handlerAt(Scene& scene, Vec2 pixels);
    /// Whether a widget that catches presses is under the pixel.
    static bool isPointerOverWidget(Scene& scene, Vec2 pixels) {
        return raycast(scene, pixels) != nullptr;
    }

    static InputField* focused();
    /// Moves the keyboard focus (null: none); the field that loses it ends its edit.
    static void setFocus(InputField* field);
    static Selectable* pressed();
};

}  // namespace engine
