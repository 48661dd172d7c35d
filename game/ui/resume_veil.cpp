/*
 * Covers a running level with a tap-to-continue veil when the application returns from a long
 * enough pause. applicationPause() only notes the time and the return; update() makes the decision
 * in a later frame, using the playing flag that watchLevelPlay() feeds. show() freezes the time
 * scale and captures input, and dismiss() undoes both, so the two must stay a matched pair.
 */
#include "game/ui/resume_veil.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/widget_kit.h"
#include "game/core/game_controller.h"
#include "game/ui/level_play_watch.h"

namespace {
namespace ui = engine::ui;

// Under the advertisements' canvas (1000), over the game and its promotion card (900).
constexpr int kSortingOrder = 950;
constexpr engine::Color kVeil{0.07f, 0.06f, 0.13f, 0.55f};
constexpr engine::Color kPill{1, 1, 1, 1};
constexpr engine::Color kInk{0.17f, 0.18f, 0.26f, 1};
constexpr engine::Color kPink{1, 0.1098f, 0.4902f, 1};
}  // namespace

void Velmora_ResumeVeil::awake() {
    build();
    if (engine::Engine::hasCurrent()) {
        engine::Engine::current().onApplicationPause.add(this,
                                                         &Velmora_ResumeVeil::applicationPause);
        _subscribed = true;
    }
}

void Velmora_ResumeVeil::start() {
    if (!Velmora_GameController::instance) return;
    // The callbacks stay registered with the controller, so they hold a checked reference and do
    // nothing once this component is gone.
    engine::Ref<Velmora_ResumeVeil> self = this;
    watchLevelPlay(*Velmora_GameController::instance, [self](bool playing) {
        if (self) self->_playing = playing;
    });
}

void Velmora_ResumeVeil::onDestroy() {
    if (_subscribed && engine::Engine::hasCurrent())
        engine::Engine::current().onApplicationPause.remove(this,
                                                            &Velmora_ResumeVeil::applicationPause);
    // Destroying the component while the veil is up must still restore the time scale and release
    // input, or the game would stay frozen.
    if (showing()) dismiss();
}

void Velmora_ResumeVeil::build() {
    engine::Scene& s = scene();
    engine::GameObject* canvas =
        &ui::canvas(s, "resume veil", &transform(), kSortingOrder)->gameObject();
    engine::GameObject* veil = ui::stretched(s, "veil", &canvas->transform());
    // As a raycast target the whole veil receives taps, so a tap beside the pill also dismisses
    // it.
    ui::fill(veil, kVeil)->raycastTarget = true;
    veil->addComponent<engine::Button>()->onClick.add([this] { dismiss(); });
    // Centred and small, so it fits a phone held either way.
    engine::GameObject* pill =
        ui::node(s, "pill", &veil->transform(), {{0.5f, 0.5f}, {0, 0}, {760, 150}});
    ui::rounded(pill, kPill, 75);
    engine::GameObject* play =
        ui::node(s, "icon", &pill->transform(), {{0, 0.5f}, {85, 0}, {80, 80}});
    ui::icon(play, engine::Icon::Play, kPink);
    ui::text(ui::node(s, "caption", &pill->transform(), {{0.5f, 0.5f}, {50, 0}, {580, 110}}),
             "Tap to continue", 58, kInk, true, engine::TextAlignment::MiddleCenter, false);
    // Only the veil is switched on and off; its canvas stays active.
    veil->setActive(false);
    _veil = veil;
}

void Velmora_ResumeVeil::applicationPause(bool paused) {
    if (paused) {
        // A repeated pause notice keeps the first time, so the absence is measured from its
        // beginning.
        if (!_pausedAt) _pausedAt = engine::Time::state().realtimeSinceStartup;
        _resumed = false;
    } else {
        _resumed = true;  // judged in the first frame back, when the clock has caught up
    }
}

void Velmora_ResumeVeil::update() {
    if (_resumed && _pausedAt) {
        // Measured in real time, which does not depend on the time scale that show() sets to 0.
        const double away = engine::Time::state().realtimeSinceStartup - *_pausedAt;
        // Both marks are cleared before the test, so each return is judged once, even when the
        // veil is not shown.
        _resumed = false;
        _pausedAt.reset();
        // A full-screen advertisement holds the screen and counts on by itself.
        if (_playing && away > ThresholdSeconds && !engine::Input::captured() && !showing()) show();
    }
    if (!showing()) return;
    engine::InputState& input = engine::Input::state();
    if (input.keyDown(engine::Key::Escape)) {
        // Marks the key as used, so that the same press is not also taken as a back command
        // elsewhere.
        input.useKey(engine::Key::Escape);
        dismiss();
    }
}

bool Velmora_ResumeVeil::showing() const {
    return _veil && _veil->activeSelf();
}

// Expects the veil to be hidden, which update() checks first; a second call would save the frozen
// scale of 0 as the one to restore.
void Velmora_ResumeVeil::show() {
    engine::Log::info("resume veil: waiting for a tap");
    engine::Trace::emit("ui", "resume.veil", {{"shown", true}});
    _veil->setActive(true);
    // Saved before the freeze, so a game running at 0.5 returns to 0.5 and not to 1.
    _resumeScale = engine::Time::timeScale();
    engine::Time::setTimeScale(0);
    engine::Input::setCaptured(true);
}

void Velmora_ResumeVeil::dismiss() {
    // A tap, Escape and onDestroy() can each lead here; once the veil is hidden, further calls
    // leave time and input alone.
    if (!showing()) return;
    _veil->setActive(false);
    if (engine::Engine::hasCurrent()) engine::Input::setCaptured(false);
    // Reading the saved scale also empties it, so it is applied only once per showing.
    if (_resumeScale) engine::Time::setTimeScale(*std::exchange(_resumeScale, std::nullopt));
    engine::Trace::emit("ui", "resume.veil", {{"shown", false}});
}
