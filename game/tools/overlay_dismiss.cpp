#include "game/tools/overlay_dismiss.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/core/level.h"
#include "game/hole/player_controller.h"
#include "game/tools/finger.h"

namespace {

// The buttons that close an overlay: the button's own name, and the name of an object above it
// when the button's own name is too plain to tell (the promotion card's "close").
struct CloseButton {
    std::string_view name;
    std::string_view within;
};
constexpr std::array<CloseButton, 4> kClose{
    {{"ad close", ""}, {"review not now", ""}, {"rate close", ""}, {"close", "promotion"}}};
constexpr float kReadSeconds = 1.0f;
// A press the overlay did not act on is tried again after this long.
constexpr float kPressAgain = 2.0f;

struct Target {
    std::string_view name;
    engine::Vec2 at;
};

bool within(const engine::GameObject& o, std::string_view name) {
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->gameObject().name == name) return true;
    return false;
}

// Which close button this is: by its own name or, for the face of a shaped button, its holder's.
std::string_view closeName(const engine::GameObject& o) {
    const engine::GameObject* holder =
        o.transform().parent() ? &o.transform().parent()->gameObject() : nullptr;
    for (const CloseButton& c : kClose) {
        const engine::GameObject* named = o.name == c.name                   ? &o
                                          : holder && holder->name == c.name ? holder
                                                                             : nullptr;
        if (named && (c.within.empty() || within(*named, c.within))) return c.name;
    }
    return {};
}

// Overlays are interfaces: a root that is a canvas or holds one right below it. The level
// platforms (however many there are) are never searched.
bool holdsInterface(const engine::GameObject& root) {
    if (root.getComponent<engine::Canvas>()) return true;
    for (const engine::Transform* t : root.transform().children())
        if (t->gameObject().getComponent<engine::Canvas>()) return true;
    return false;
}

// The close buttons of an interface, depth-first in child order: the names are read before
// any component is looked at, because nearly every object of an interface is no close button.
void collectClose(const engine::GameObject& o, std::vector<engine::Button*>& out) {
    if (!o.activeInHierarchy()) return;
    if (!closeName(o).empty())
        for (engine::Button* b : o.getComponents<engine::Button>()) out.push_back(b);
    for (const engine::Transform* child : o.transform().children())
        collectClose(child->gameObject(), out);
}

// The close button on top: one that another overlay covers waits for its turn.
std::optional<Target> findClose() {
    engine::Scene& scene = engine::Engine::current().scene();
    std::vector<engine::Button*> buttons;
    for (engine::GameObject* root : scene.roots()) {
        if (!root->activeInHierarchy() || !holdsInterface(*root)) continue;
        buttons.clear();
        collectClose(*root, buttons);
        for (engine::Button* b : buttons) {
            const engine::GameObject& o = b->gameObject();
            const std::string_view name = closeName(o);
            if (!b->isInteractable()) continue;
            const auto* rect = o.getComponent<engine::RectTransform>();
            const engine::Canvas* canvas = nullptr;
            for (const engine::Transform* t = &o.transform(); t; t = t->parent())
                if (auto* c = t->gameObject().getComponent<engine::Canvas>()) canvas = c;
            if (!rect || !canvas) continue;
            const engine::Vec2 at = canvas->canvasToScreenPoint(rect->canvasBox().center());
            if (engine::UiEventSystem::handlerAt(scene, at) != b) continue;
            return Target{name, at};
        }
    }
    return std::nullopt;
}

// Whether something other than the game may hold the screen. No one sign is enough when
// overlays stack: closing the one on top gives the input back (and may switch the hole's on)
// while an advertisement under it still pauses the game, and a card may cover the game
// without holding anything.
bool screenMayBeHeld() {
    const Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    if (engine::Input::captured() || !player || !player->inputEnabled()) return true;
    if (engine::Time::timeScale() == 0) return true;
    const engine::Vec2 middle(float(engine::Screen::width()) * 0.5f,
                              float(engine::Screen::height()) * 0.5f);
    return engine::UiEventSystem::isPointerOverWidget(engine::Engine::current().scene(), middle);
}

}  // namespace

bool Velmora_OverlayDismiss::feed(engine::InputState& input, Velmora_Finger& finger, float dt) {
    if (_pressed >= 0) {
        _pressed += dt;
        finger.hold(input, dt);
        if (_pressed > kPressAgain) _pressed = -1;
        return true;
    }
    // Both are questions only; the close buttons are looked for first, because the hit test
    // of the screen's middle walks every interface and nearly every frame has no button.
    auto target = findClose();
    if (target && !screenMayBeHeld()) target.reset();
    if (!target) {
        _seen = 0;
        return false;
    }
    _seen += dt;
    if (_seen < kReadSeconds) {
        finger.down() ? finger.lift(input) : finger.hold(input, dt);
        return true;
    }
    if (finger.tap(input, target->at, dt)) {
        engine::Trace::emit("autopilot", "press",
                            {{"button", target->name}, {"x", target->at.x}, {"y", target->at.y}});
        ++_presses;
        _pressed = 0;
        _seen = 0;
    }
    return true;
}
