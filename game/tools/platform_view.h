#pragma once
/// What the autoplayer sees of the platform in play, as a player sees the screen: where the hole
/// is and how big, where it may go, and where each white (Kill) and pink (Save) object stands.
/// Everything lies in the ground plane: world x and z.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "game/tools/footprint.h"

class Velmora_PlatformView {
public:
    struct Target {
        std::uint64_t id = 0;  // stable for the object's life
        engine::Vec2 centre{0};
        Velmora_Footprint footprint;
        bool released = false;  // let go by the hole's mouth, on its way in
        bool sunk = false;      // below the platform's surface: it can only fall now
        float releasedFor = 0;  // seconds it has been released, as the watcher counted them
    };

    std::uint64_t level = 0;  // the level in play, stable for its life
    engine::Vec2 hole{0};
    float holeRadius = 0;
    /// The rectangle the hole's centre is kept in.
    engine::Vec2 limitMin{0}, limitMax{0};
    std::vector<Target> kills;
    std::vector<Velmora_Footprint> saves;

    /// The game in play now, or none while there is no level, hole or platform to look at.
    static std::optional<Velmora_PlatformView> observe();
    /// The hole's centre kept inside the limits.
    engine::Vec2 clamp(engine::Vec2 p) const { return glm::clamp(p, limitMin, limitMax); }
    /// How far the hole's rim would stay from the nearest Save object with its centre at p.
    float clearance(engine::Vec2 p) const;
};
