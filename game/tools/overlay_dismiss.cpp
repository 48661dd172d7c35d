#include "game/tools/overlay_dismiss.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/core/level.h"
#include "game/hole/player_controller.h"
#include "game/tools/finger.h"

namespace {

// The buttons that close an overlay, as the overlays name them.
constexpr std::array<std::string_view, 3> kClose{"ad close", "review not now", "rate close"};
constexpr float kReadSeconds = 1.0f;
// A press the overlay did not act on is tried again after this long.
constexpr float kPressAgain = 2.0f;

struct Target {
    std::string_view name;
    engine::Vec2 at;
};

std::optional<Target> findClose() {
    engine::Scene& scene = engine::Engine::current().scene();
    for (engine::GameObject* root : scene.roots()) {
        if (!root->activeInHierarchy()) continue;
        for (engine::Button* b : root->getComponentsInChildren<engine::Button>()) {
            const engine::GameObject& o = b->gameObject();
            const engine::GameObject* holder =
                o.transform().parent() ? &o.transform().parent()->gameObject() : nullptr;
            std::string_view name;
            for (std::string_view n : kClose)
                if (o.name == n || (holder && holder->name == n)) name = n;
            if (name.empty() || !b->isInteractable()) continue;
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

}  // namespace

bool Velmora_OverlayDismiss::feed(engine::InputState& input, Velmora_Finger& finger, float dt) {
    if (_pressed >= 0) {
        _pressed += dt;
        finger.hold(input, dt);
        if (_pressed > kPressAgain) _pressed = -1;
        return true;
    }
    // Overlays hold the game's input or switch the hole's off; otherwise nothing to look for.
    const Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    if (!engine::Input::captured() && player && player->inputEnabled()) {
        _seen = 0;
        return false;
    }
    const auto target = findClose();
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
