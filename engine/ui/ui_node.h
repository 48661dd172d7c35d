#pragma once
/// One widget as laid out in a frame: its rectangle in its own layout space, the mapping of that
/// space to canvas units (local scale, rotation and position offsets of every transform up to
/// the canvas, each about its pivot) and the canvas-group state inherited from above.
#include <glm/mat3x3.hpp>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class GameObject;

struct UiNode {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;  ///< null for an object without one (it fills its parent)
    RectTransform::Box box;         ///< layout space
    glm::mat3 toCanvas{1};          ///< layout space -> canvas units
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    Vec2 toCanvasPoint(Vec2 p) const { return Vec2(toCanvas * glm::vec3(p, 1)); }
    /// Canvas point -> layout space; false when the mapping is degenerate (scaled to zero).
    bool toLocalPoint(Vec2 canvasPoint, Vec2& out) const;
    bool contains(Vec2 canvasPoint) const;
};

/// The active widgets of a canvas in draw order (depth first, siblings in order), the canvas
/// itself first. Brings the canvas size up to date first.
void collectUiNodes(Canvas& canvas, std::vector<UiNode>& out);

}  // namespace engine
