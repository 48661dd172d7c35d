#include "game/tools/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/core/level.h"  // the hole control's header reads its level inline
#include "game/hole/player_controller.h"
#include "game/tools/press_on.h"

namespace {

// The hole control reads pixels as viewport coordinates at this depth in front of the camera
// (its drag plane); the autoplayer inverts the same conversion.
constexpr float kDragDepth = 7.49f;
// A waypoint this close (metres) counts as reached.
constexpr float kArrived = 0.004f;
// Waiting at a goal, the plan is looked at again this often at most (frames).
constexpr int kWaitingReplan = 3;
// How long an object given up on is left alone, seconds.
constexpr float kSkipSeconds = 4;
// Sweeps that keep the hole clear of Save objects (the circles, then one pass over the platform);
// later passes go straight through, because a level that never ends is worse than a level lost.
constexpr int kCarefulSweeps = 2;

// Ground-plane movement of the hole per pixel of finger movement, and back.
struct DragMap {
    glm::mat2 toGround;
    glm::mat2 toPixels;
};

std::optional<DragMap> dragMap() {
    const engine::Camera* cam = engine::Camera::main();
    const Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    if (!cam || !player) return std::nullopt;
    const engine::Vec3 o = cam->viewportToWorldPoint({0, 0, kDragDepth});
    const engine::Vec3 x = cam->viewportToWorldPoint({1, 0, kDragDepth}) - o;
    const engine::Vec3 y = cam->viewportToWorldPoint({0, 1, kDragDepth}) - o;
    const glm::mat2 m = glm::mat2(x.x, x.z, y.x, y.z) * player->touchMultiplier();
    if (std::abs(glm::determinant(m)) < 1e-14f) return std::nullopt;
    return DragMap{m, glm::inverse(m)};
}

bool pressable(engine::Vec2 p) {
    return !engine::UiEventSystem::isPointerOverWidget(engine::Engine::current().scene(), p);
}

}  // namespace

Velmora_Autoplayer::Velmora_Autoplayer(std::uint64_t seed, engine::Vec2 screen, Settings settings)
    : _settings(settings), _finger(seed, screen, settings.finger), _planner(settings.planner) {}

Velmora_Autoplayer::Velmora_Autoplayer(std::uint64_t seed, engine::Vec2 screen)
    : Velmora_Autoplayer(seed, screen, Settings{}) {}

Velmora_Autoplayer::~Velmora_Autoplayer() = default;

void Velmora_Autoplayer::pressOn(std::unique_ptr<Velmora_PressOn> pressOn) {
    _pressOn = std::move(pressOn);
}

void Velmora_Autoplayer::feed(engine::InputState& input, std::uint64_t) {
    // The player's hand moves in real time, also while an advertisement pauses the game.
    const float dt = engine::Time::unscaledDeltaTime();
    if (engine::Screen::width() > 0 && engine::Screen::height() > 0)
        _finger.setScreen(engine::Vec2(engine::Screen::width(), engine::Screen::height()));
    if (_dismiss.feed(input, _finger, dt) || (_pressOn && _pressOn->feed(input, _finger, dt))) {
        _plan = {};
        return;
    }
    const Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    auto view = player && player->inputEnabled() ? Velmora_PlatformView::observe() : std::nullopt;
    if (!view) {
        // Between platforms or before the game: hands off the screen.
        idle(input, dt);
        _plan = {};
        return;
    }
    play(input, *view, dt, engine::Time::time());
}

void Velmora_Autoplayer::idle(engine::InputState& input, float dt) {
    if (_finger.down())
        _finger.lift(input);
    else
        _finger.hold(input, dt);
}

std::vector<std::uint64_t> Velmora_Autoplayer::skipped(float now) {
    std::erase_if(_skips, [now](const Stamp& s) { return s.time <= now; });
    std::vector<std::uint64_t> ids;
    for (const Stamp& s : _skips) ids.push_back(s.id);
    return ids;
}

void Velmora_Autoplayer::replan(const Velmora_PlatformView& view, float now) {
    _framesSincePlan = 0;
    _plan = _planner.plan(view, _aim, skipped(now));
    if (!_plan.target && !_skips.empty()) {
        // Everything left was given up on once: try them all again.
        _skips.clear();
        _plan = _planner.plan(view, _aim);
    }
    if (_plan.target != _aim) {
        _aim = _plan.target;
        _aimSince = now;
        const engine::Vec2 goal = _plan.path.empty() ? view.hole : _plan.path.back();
        engine::Trace::emit(
            "autoplay", "aim",
            {{"target", _aim}, {"x", goal.x}, {"z", goal.y}, {"strokes", _plan.path.size()}});
    } else if (_aim && now - _aimSince > _settings.giveUpSeconds) {
        engine::Trace::emit("autoplay", "give up", {{"target", _aim}});
        _skips.push_back({_aim, now + kSkipSeconds});
        _aimSince = now;
    }
}

void Velmora_Autoplayer::sweep(engine::InputState& input, const Velmora_PlatformView& view,
                               float dt, float now) {
    if (_sweep.empty()) {
        // Each pass is a new approach: first a tight circle round every Kill object left (what
        // sleeps by the rim is woken or taken), then the whole platform in rows, from the other
        // end each time.
        ++_sweeps;
        ++_sweepsBegun;
        engine::Trace::emit("autoplay", "sweep", {{"pass", _sweeps}});
        if (_sweeps == 1) {
            for (const auto& kill : view.kills)
                for (int i = 0; i <= 8; ++i) {
                    const float a = float(i) * 0.785398f;
                    _sweep.push_back(
                        view.clamp(kill.centre + 0.6f * view.holeRadius *
                                                     engine::Vec2(std::cos(a), std::sin(a))));
                }
        } else {
            const float step = std::max(1.6f * view.holeRadius, 0.05f);
            int row = 0;
            for (float z = view.limitMin.y; z < view.limitMax.y + step; z += step, ++row) {
                const float at = std::min(z, view.limitMax.y);
                _sweep.push_back({row % 2 ? view.limitMax.x : view.limitMin.x, at});
                _sweep.push_back({row % 2 ? view.limitMin.x : view.limitMax.x, at});
            }
            if (_sweeps % 2 == 1) std::reverse(_sweep.begin(), _sweep.end());
        }
        _plan = {};
        if (_finger.down()) {
            _finger.lift(input);  // a fresh stroke for a new approach
            return;
        }
    }
    const float arrived = std::max(view.holeRadius * 0.25f, kArrived);
    while (!_sweep.empty() && glm::length(_sweep.front() - view.hole) < arrived)
        _sweep.erase(_sweep.begin());
    if (_sweep.empty()) {
        // The pass is over: objects have moved, so the plan gets another go before the next pass.
        _progressAt = now;
        _finger.hold(input, dt);
        return;
    }
    const auto map = dragMap();
    if (!map) {
        _finger.hold(input, dt);
        return;
    }
    const engine::Vec2 goal = _sweep.front();
    if (_sweeps <= kCarefulSweeps && !Velmora_HolePlanner::strokeClear(view, view.hole, goal, 0)) {
        _sweep.erase(_sweep.begin());  // past a Save object: on to the next waypoint
        _finger.hold(input, dt);
        return;
    }
    const bool wasDown = _finger.down();
    _finger.drag(input, map->toPixels * (goal - view.hole), dt, pressable);
    if (!wasDown && _finger.down()) ++_strokes;
}

void Velmora_Autoplayer::countReleased(Velmora_PlatformView& view, float now) {
    std::vector<Stamp> still;
    for (auto& kill : view.kills) {
        if (!kill.released) continue;
        const auto was = std::find_if(_released.begin(), _released.end(),
                                      [&](const Stamp& s) { return s.id == kill.id; });
        const float since = was == _released.end() ? now : was->time;
        kill.releasedFor = now - since;
        still.push_back({kill.id, since});
    }
    _released = std::move(still);
}

void Velmora_Autoplayer::play(engine::InputState& input, Velmora_PlatformView& view, float dt,
                              float now) {
    if (view.level != _level) {
        _level = view.level;
        _plan = {};
        _skips.clear();
        _released.clear();
        _aim = 0;
        _killsSeen = view.kills.size();
        _releasedSeen = 0;
        _progressAt = now;
        _sweep.clear();
        _sweeps = 0;
    }
    countReleased(view, now);
    const bool swallowed = view.kills.size() < _killsSeen;
    _killsSeen = view.kills.size();
    if (swallowed || _released.size() > _releasedSeen) {
        _progressAt = now;
        _sweep.clear();
        _sweeps = 0;
    }
    _releasedSeen = _released.size();
    if (now - _progressAt > _settings.stallSeconds) {
        sweep(input, view, dt, now);
        return;
    }
    // Now and then a player takes the finger off after an object went down.
    if (swallowed && _finger.down() && _finger.whim() < _settings.liftChance) {
        _finger.lift(input);
        return;
    }

    const bool aimGone =
        _plan.target && std::none_of(view.kills.begin(), view.kills.end(), [&](const auto& k) {
            return k.id == _plan.target && (k.released || !k.sunk);
        });
    ++_framesSincePlan;
    if (aimGone || _framesSincePlan >= _settings.replanFrames ||
        (_plan.path.empty() && _framesSincePlan >= kWaitingReplan))
        replan(view, now);
    while (!_plan.path.empty() && glm::length(_plan.path.front() - view.hole) < kArrived)
        _plan.path.erase(_plan.path.begin());
    const auto map = dragMap();
    if (_plan.path.empty() || !map) {
        _finger.hold(input, dt);
        return;
    }
    const engine::Vec2 goal = _plan.path.front();
    // The objects moved since the plan, or the hole did not go where it was sent: look again.
    if (!Velmora_HolePlanner::strokeClear(view, view.hole, goal,
                                          _settings.planner.margin * 0.25f)) {
        _plan = {};
        _finger.hold(input, dt);
        return;
    }
    const bool wasDown = _finger.down();
    const engine::Vec2 moved =
        _finger.drag(input, map->toPixels * (goal - view.hole), dt, pressable);
    if (!wasDown && _finger.down()) ++_strokes;
    _closestSave = std::min(_closestSave, view.clearance(view.hole + map->toGround * moved));
}
