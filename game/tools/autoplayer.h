#pragma once
/// Plays the running game through the real input path, as a player would: it looks at the
/// platform (Velmora_PlatformView), plans the hole's way to the next Kill object around the Save
/// ones (Velmora_HolePlanner) and drags a finger across the screen to get there
/// (Velmora_Finger), turning the wanted hole movement into pixels through the main camera the
/// way the hole control turns pixels into movement. It never moves the hole or an object itself.
/// With a press-on helper it also goes on through the end of a chain (see Velmora_PressOn).
/// Deterministic for a seed.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/input.h"
#include "game/tools/finger.h"
#include "game/tools/hole_planner.h"
#include "game/tools/overlay_dismiss.h"

class Velmora_PressOn;

class Velmora_Autoplayer : public engine::InputSource {
public:
    struct Settings {
        Velmora_HolePlanner::Settings planner;
        Velmora_Finger::Settings finger;
        int replanFrames = 10;    // the objects move: look again this often
        float giveUpSeconds = 6;  // aiming this long at one object: try the others first
        float liftChance = 0.3f;  // chance of lifting the finger after an object goes down
        /// No Kill object down or released for this long: the plan is not working, so the hole
        /// sweeps instead (see sweep), one pass at a time with the plan's turn between passes.
        float stallSeconds = 15;
    };

    Velmora_Autoplayer(std::uint64_t seed, engine::Vec2 screen, Settings settings);
    Velmora_Autoplayer(std::uint64_t seed, engine::Vec2 screen);
    ~Velmora_Autoplayer() override;

    /// Goes on through popups after a win or a loss (the normal game's autopilot).
    void pressOn(std::unique_ptr<Velmora_PressOn> pressOn);
    void feed(engine::InputState& state, std::uint64_t frame) override;

    /// Strokes begun so far (presses of the finger on the game).
    int strokes() const { return _strokes; }
    /// Sweeps begun so far: each time the plan made no progress and another approach was tried.
    int sweeps() const { return _sweepsBegun; }
    /// Closest the hole's rim came to a Save object while it moved, in metres.
    float closestSave() const { return _closestSave; }

private:
    // An object and a moment of game time: until when it is left alone, or since when it has
    // been released.
    struct Stamp {
        std::uint64_t id;
        float time;
    };
    void play(engine::InputState& input, Velmora_PlatformView& view, float dt, float now);
    void replan(const Velmora_PlatformView& view, float now);
    void idle(engine::InputState& input, float dt);
    void countReleased(Velmora_PlatformView& view, float now);
    std::vector<std::uint64_t> skipped(float now);
    void sweep(engine::InputState& input, const Velmora_PlatformView& view, float dt, float now);

    Settings _settings;
    Velmora_Finger _finger;
    Velmora_HolePlanner _planner;
    Velmora_HolePlanner::Plan _plan;
    std::unique_ptr<Velmora_PressOn> _pressOn;
    Velmora_OverlayDismiss _dismiss;
    std::vector<Stamp> _skips;     // given up on, until
    std::vector<Stamp> _released;  // released, since
    std::uint64_t _level = 0;      // the level planned on
    int _framesSincePlan = 0;
    std::uint64_t _aim = 0;
    float _aimSince = 0;
    std::size_t _killsSeen = 0;
    std::size_t _releasedSeen = 0;
    float _progressAt = 0;             // when a Kill object last went down or was released
    std::vector<engine::Vec2> _sweep;  // waypoints of the sweep under way
    int _sweeps = 0;                   // passes since the last progress
    int _sweepsBegun = 0;
    int _strokes = 0;
    float _closestSave = std::numeric_limits<float>::infinity();
};
