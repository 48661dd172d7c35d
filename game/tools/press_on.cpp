#include "game/tools/press_on.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/prefs_manager.h"
#include "game/tools/finger.h"
#include "game/ui/click_listener.h"
#include "game/ui/interface_controller.h"

namespace {

// The buttons that go on, as the popups name them; the continue button is left alone, it asks
// for a rewarded video.
constexpr std::array<std::string_view, 4> kGoOn{"next", "no thanks", "bonus next",
                                                "bonus no thanks"};
// A player reads the popup a moment before pressing.
constexpr float kReadSeconds = 0.8f;
// A press the game did not act on is tried again after this long.
constexpr float kPressAgain = 2.0f;

struct Press {
    engine::Button* button;
    std::string name;
    engine::Vec2 at;
};

engine::Canvas* rootCanvasOf(const engine::GameObject& o) {
    engine::Canvas* found = nullptr;
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<engine::Canvas>()) found = c;
    return found;
}

// A button is known by its own name or, for the face of a shaped button, by its holder's.
const std::string* goOnName(const engine::GameObject& o) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
        const std::string& name = t->gameObject().name;
        if (std::find(kGoOn.begin(), kGoOn.end(), name) != kGoOn.end()) return &name;
        if (t != &o.transform()) break;
    }
    return nullptr;
}

// The go-on button of the popup open now, where the interface's hit test gives it the press.
std::optional<Press> findPress() {
    const Velmora_InterfaceController* ui = Velmora_InterfaceController::Instance;
    if (!ui) return std::nullopt;
    engine::Scene& scene = engine::Engine::current().scene();
    for (const auto& popup : {ui->gameWinPopup, ui->gameOverPopup, ui->bonusWinPopup}) {
        if (!popup || !popup->activeInHierarchy()) continue;
        for (engine::Button* b : popup->getComponentsInChildren<engine::Button>()) {
            if (!b->isInteractable()) continue;
            const std::string* name = goOnName(b->gameObject());
            if (!name) continue;
            const auto* rect = b->gameObject().getComponent<engine::RectTransform>();
            const engine::Canvas* canvas = rootCanvasOf(b->gameObject());
            if (!rect || !canvas) continue;
            const engine::Vec2 at = canvas->canvasToScreenPoint(rect->canvasBox().center());
            // Still flying in, or covered by something else: not yet.
            if (engine::UiEventSystem::handlerAt(scene, at) != b) continue;
            return Press{b, *name, at};
        }
    }
    return std::nullopt;
}

}  // namespace

Velmora_PressOn::~Velmora_PressOn() {
    if (Velmora_GameController* g = _game.get()) {
        g->onGameWin.remove(this, &Velmora_PressOn::handleGameWin);
        g->onGameOver.remove(this, &Velmora_PressOn::handleGameOver);
        g->onBonusEnd.remove(this, &Velmora_PressOn::handleBonusEnd);
    }
}

void Velmora_PressOn::watch() {
    Velmora_GameController* g = Velmora_GameController::instance;
    if (_game == g) return;
    // A new game scene: whatever ended before is over.
    _game = g;
    _end = End::None;
    if (!g) return;
    g->onGameWin.add(this, &Velmora_PressOn::handleGameWin);
    g->onGameOver.add(this, &Velmora_PressOn::handleGameOver);
    g->onBonusEnd.add(this, &Velmora_PressOn::handleBonusEnd);
}

void Velmora_PressOn::ended(End how) {
    // A loss after the chain was won (an object still falling) changes nothing.
    if (_end != End::None) return;
    _end = how;
    _waited = 0;
    _pressed = false;
}

bool Velmora_PressOn::feed(engine::InputState& input, Velmora_Finger& finger, float dt) {
    watch();
    if (_end == End::None) return false;
    _waited += dt;
    if (_pressed) {
        finger.hold(input, dt);
        if (_waited > kPressAgain) _pressed = false, _waited = kReadSeconds;
        return true;
    }
    const auto press = _waited >= kReadSeconds ? findPress() : std::nullopt;
    if (press) {
        if (finger.tap(input, press->at, dt)) {
            engine::Trace::emit("autopilot", "press",
                                {{"button", press->name}, {"x", press->at.x}, {"y", press->at.y}});
            ++_presses;
            _pressed = true;
            _waited = 0;
        }
        return true;
    }
    if (finger.down())
        finger.lift(input);
    else
        finger.hold(input, dt);
    if (_waited >= PopupWait) standIn();
    return true;
}

void Velmora_PressOn::standIn() {
    static constexpr const char* names[] = {"", "won", "lost", "bonus over"};
    engine::Trace::emit("autopilot", "stand-in", {{"end", names[int(_end)]}});
    ++_standIns;
    _pressed = true;
    _waited = 0;
    Velmora_ClickListener* clicks = Velmora_ClickListener::Instance;
    switch (_end) {
        case End::Won:
            if (Velmora_InterfaceController::Instance)
                Velmora_InterfaceController::Instance->Next();
            else
                engine::SceneManager::loadScene("Game");
            break;
        case End::Lost:
            if (clicks)
                clicks->onNoThanksClicked();
            else if (Velmora_GameController* g = _game.get())
                g->restartGame();
            break;
        case End::BonusOver:
            if (clicks) {
                clicks->onNextLevelClicked();
            } else {
                Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
                Velmora_GameConfig::LevelIndex = 0;
                Velmora_PrefsManager::NextBonusLevel();
                engine::SceneManager::loadScene("Game");
            }
            break;
        case End::None:
            break;
    }
}
