/*
 * Finds the widget under the pointer and turns pointer state into press, release, click and focus
 * changes. process asks handlerAt for a selectable, and handlerAt climbs from the object that
 * raycast hits. The pressed and focused widgets are kept in one static State between frames, so a
 * press in one call can become a click in a later one.
 */
#include "engine/ui/event_system.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_node.h"

namespace engine {
namespace {

struct State {
    Ref<Selectable> pressed;
    Ref<InputField> focused;
};

State& state() {
    static State s;
    return s;
}

/// The graphic that catches presses on this object, if any.
bool catchesPresses(const UiNode& node) {
    if (!node.blocksRaycasts) return false;
    for (Graphic* g : node.object->getComponents<Graphic>())
        if (g->enabled() && g->raycastTarget) return true;
    return false;
}

}  // namespace

GameObject* UiEventSystem::raycast(Scene& scene, Vec2 pixels) {
    const auto canvases = Canvas::rootCanvases(scene);
    std::vector<UiNode> nodes;
    // Both loops run backwards through the draw order, so what is drawn last, on top, is hit
    // first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        nodes.clear();
        collectUiNodes(**it, nodes);
        const Vec2 p = (*it)->screenToCanvasPoint(pixels);
        for (auto n = nodes.rbegin(); n != nodes.rend(); ++n)
            if (catchesPresses(*n) && n->contains(p)) return n->object;
    }
    return nullptr;
}

Selectable* UiEventSystem::handlerAt(Scene& scene, Vec2 pixels) {
    GameObject* hit = raycast(scene, pixels);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        // A disabled selectable is passed over and the climb goes on. An enabled one that is not
        // interactable is still returned, so process drops the press instead of giving it to a
        // parent.
        for (Selectable* s : t->gameObject().getComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
        if (t->gameObject().getComponent<Canvas>() && !t->parent()) break;
    }
    return nullptr;
}

InputField* UiEventSystem::focused() {
    return state().focused.get();
}
Selectable* UiEventSystem::pressed() {
    return state().pressed.get();
}

void UiEventSystem::setFocus(InputField* field) {
    InputField* old = state().focused.get();
    if (old == field) return;
    Input::setTextEntryQuery([] { return focused() != nullptr; });
    // Stored before endEdit runs, so code called from there already sees the new focus.
    state().focused = field;
    if (old) old->endEdit();
}

void UiEventSystem::process(Scene& scene) {
    const InputState& in = Input::state();
    State& s = state();
    const Vec2 pos = in.pointerPosition();
    if (!in.pointerDown() && !in.pointerHeld() && !in.pointerUp()) return;

    Selectable* under = handlerAt(scene, pos);
    if (in.pointerDown()) {
        // Pressing the focused field again keeps its focus; a press elsewhere, empty space
        // included, ends the edit before the new widget is told.
        if (InputField* f = s.focused.get(); f && f != under) setFocus(nullptr);
        s.pressed = nullptr;
        if (under && under->isInteractable()) {
            s.pressed = under;
            under->_pressed = true;
            under->_over = true;
            under->onPointerDown();
        }
    }
    Selectable* p = s.pressed.get();
    if (p) p->_over = under == p;
    // A press and release reported in the same frame pass through both blocks and still make a
    // click.
    if (in.pointerUp() && p) {
        const bool over = under == p;
        p->_pressed = false;
        p->_over = false;
        s.pressed = nullptr;
        p->onPointerUp();
        if (over && p->isActiveAndEnabled() && p->isInteractable()) p->onPointerClick();
    }
}

}  // namespace engine
