#pragma once
/// A pressable widget: onClick is raised when a press that began on it is released over it while
/// it is interactable.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Event<> onClick;
    /// Raises onClick as a click would (when interactable and active).
    void click();
    void onPointerClick() override { click(); }
};

}  // namespace engine
