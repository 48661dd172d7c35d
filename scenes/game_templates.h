#pragma once
/// Templates of the game scene: the five level shapes (B box, S sphere, C cylinder, P pyramid,
/// X a small mushroom prop), the bonus coin, the level platform with its gate, roads and end
/// pieces, and the splash effect.
#include <vector>

#include "engine/core/template.h"

namespace scenes {

/// Shape templates in shape-letter order: B, S, C, P, X.
const std::vector<engine::Template>& shapeTemplates();
const engine::Template& coinTemplate();
const engine::Template& platformTemplate();
const engine::Template& splashTemplate();

}  // namespace scenes
