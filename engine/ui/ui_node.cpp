/*
 * Flattens a canvas's object tree into a list, parents before their children, giving each node its
 * box, its matrix to canvas space and its inherited alpha and input flags. collectUiNodes sets up
 * the root and hands its values to visit, which combines them with each object's own on the way
 * down. Points given to the hit tests are in canvas space and go back through the inverse matrix.
 */
#include "engine/ui/ui_node.h"

#include <glm/matrix.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

namespace engine {
namespace {

struct Inherited {
    glm::mat3 toCanvas;
    float alpha;
    bool interactable, blocks;
};

glm::mat3 translate2(Vec2 t) {
    glm::mat3 m(1);
    m[2] = glm::vec3(t, 1);
    return m;
}

/// The transform's own part about the pivot point: T(pivot + offset) R S T(-pivot).
glm::mat3 localMatrix(const Transform& t, Vec2 pivotPoint) {
    const Vec3 s = t.localScale();
    const Vec3 pos = t.localPosition();
    const Quat q = t.localRotation();
    // Only x and y of the turned axes are kept, so a 60 degree turn about y draws the width at
    // half.
    const Vec3 ax = q * Vec3(1, 0, 0), ay = q * Vec3(0, 1, 0);
    glm::mat3 rs(1);
    rs[0] = glm::vec3(ax.x * s.x, ax.y * s.x, 0);
    rs[1] = glm::vec3(ay.x * s.y, ay.y * s.y, 0);
    return translate2(pivotPoint + Vec2(pos)) * rs * translate2(-pivotPoint);
}

void visit(GameObject& go, const RectTransform::Box& parentBox, const Inherited& in,
           std::vector<UiNode>& out) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!go.activeSelf()) return;
    UiNode node;
    node.object = &go;
    node.rect = go.getComponent<RectTransform>();
    node.box = node.rect ? node.rect->layoutIn(parentBox) : parentBox;
    const Vec2 pivot = node.rect ? node.rect->pivot : Vec2(0.5f);
    const Vec2 pivotPoint = node.box.min + node.box.size() * pivot;
    node.toCanvas = in.toCanvas * localMatrix(go.transform(), pivotPoint);
    node.alpha = in.alpha;
    node.interactable = in.interactable;
    node.blocksRaycasts = in.blocks;
    if (auto* g = go.getComponent<CanvasGroup>(); g && g->enabled()) {
        // Under a parent alpha of 0.5, a group alpha of 0.8 gives 0.4, or 0.8 when it ignores its
        // parents.
        if (g->ignoreParentGroups) {
            node.alpha = g->alpha;
            node.interactable = g->interactable;
            node.blocksRaycasts = g->blocksRaycasts;
        } else {
            node.alpha *= g->alpha;
            node.interactable = node.interactable && g->interactable;
            node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
        }
    }
    out.push_back(node);
    // Taken from the local node, not from out, whose storage may move as children are pushed.
    const Inherited next{node.toCanvas, node.alpha, node.interactable, node.blocksRaycasts};
    const RectTransform::Box box = node.box;
    for (Transform* child : go.transform().children()) visit(child->gameObject(), box, next, out);
}

}  // namespace

bool UiNode::toLocalPoint(Vec2 p, Vec2& out) const {
    const float det = glm::determinant(toCanvas);
    // A zero scale on x or y leaves no inverse; out is then untouched and contains reports a miss.
    if (std::abs(det) < 1e-12f) return false;
    out = Vec2(glm::inverse(toCanvas) * glm::vec3(p, 1));
    return true;
}

bool UiNode::contains(Vec2 p) const {
    Vec2 local;
    return toLocalPoint(p, local) && box.contains(local);
}

void collectUiNodes(Canvas& canvas, std::vector<UiNode>& out) {
    canvas.refresh();
    GameObject& root = canvas.gameObject();
    // Ancestors count here; below the root, visit needs only each object's own flag.
    if (!root.activeInHierarchy()) return;
    UiNode node;
    node.object = &root;
    node.rect = root.getComponent<RectTransform>();
    node.box = {{0, 0}, canvas.size()};
    // The root's own transform is not applied: canvas space is the identity, with its origin at
    // the box's lower left.
    Inherited in{glm::mat3(1), 1, true, true};
    if (auto* g = root.getComponent<CanvasGroup>(); g && g->enabled())
        in = {glm::mat3(1), g->alpha, g->interactable, g->blocksRaycasts};
    node.alpha = in.alpha;
    node.interactable = in.interactable;
    node.blocksRaycasts = in.blocks;
    out.push_back(node);
    for (Transform* child : root.transform().children())
        visit(child->gameObject(), node.box, in, out);
}

}  // namespace engine
