#pragma once
/// Group settings applied to a widget and everything below it: alpha multiplies the drawn
/// colours, interactable false makes its selectables ignore presses, blocksRaycasts false lets
/// presses pass through to what is below.
#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace engine
