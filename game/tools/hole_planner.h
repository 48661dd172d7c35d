#pragma once
/// Chooses the Kill object the hole takes next and a way to it that keeps the hole's rim clear of
/// every Save object: a grid of the places the hole's centre may be, shortest paths over it from
/// the hole, the nearest reachable Kill object (by path length), and the path pulled taut into
/// straight strokes. Pure geometry on a Velmora_PlatformView, so it is tested without a scene.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "game/tools/platform_view.h"

class Velmora_HolePlanner {
public:
    struct Settings {
        float cell = 0.02f;    // grid step, metres
        float margin = 0.03f;  // clearance kept between the hole's rim and a Save object
        /// How deep the rim must reach into a Kill object's footprint to take it.
        float bite = 0.05f;
        /// A released object still not down after this long (seconds) is stuck in the hole's
        /// shaft; the hole's centre is brought over it (within centreReach), or as near as the
        /// Save objects allow, which lets it drop.
        float linger = 1.0f;
        float centreReach = 0.04f;
    };
    struct Plan {
        std::uint64_t target = 0;        // the Kill object aimed at; 0 when none is reachable
        std::vector<engine::Vec2> path;  // waypoints after the hole's place, the goal last
    };

    Velmora_HolePlanner();
    explicit Velmora_HolePlanner(Settings settings) : _settings(settings) {}
    // It points into its own grids.
    Velmora_HolePlanner(const Velmora_HolePlanner&) = delete;
    Velmora_HolePlanner& operator=(const Velmora_HolePlanner&) = delete;
    const Settings& settings() const { return _settings; }

    /// Plans from the hole's place. `current` (the object aimed at so far) is kept unless
    /// another is clearly nearer; objects in `skipped` are not aimed at.
    Plan plan(const Velmora_PlatformView& view, std::uint64_t current = 0,
              const std::vector<std::uint64_t>& skipped = {});
    /// Whether the straight stroke from a to b keeps at least `clearance` between rim and Save.
    static bool strokeClear(const Velmora_PlatformView& view, engine::Vec2 a, engine::Vec2 b,
                            float clearance);

private:
    struct Goal {
        int cell = -1;
        float score = 0;
        int kill = -1;  // index in the view
    };
    // The best place in a cell to take a Kill object from: which object, and what being off its
    // centre there adds to the path's length.
    struct GoalCell {
        int kill = -1;
        float offset = 0;
    };
    // The grid of one margin, with what it was built for.
    struct Grid {
        std::vector<float> key;
        std::vector<std::uint8_t> free;
    };
    void buildGrid(const Velmora_PlatformView& view, float margin, Grid& grid);
    /// Marks the cells the hole's centre can take the object from.
    void markGoals(const Velmora_PlatformView& view, int index, bool current);
    /// Shortest paths from the start until the best goal is certain (`keeping`: the object aimed
    /// at so far has goals, and its scores are discounted).
    Goal search(int start, bool keeping);
    /// How near the hole's centre must come to take the object; none: leave it be for now.
    std::optional<float> reachFor(const Velmora_PlatformView::Target& kill, float radius) const;
    std::vector<engine::Vec2> taut(const Velmora_PlatformView& view, int goal, float margin) const;
    int cellAt(engine::Vec2 p) const;
    engine::Vec2 centreOf(int cell) const;
    int nearestFree(engine::Vec2 p) const;

    Settings _settings;
    engine::Vec2 _origin{0};
    int _columns = 0, _rows = 0;
    Grid _grids[2];                                    // the usual margin's and the tight one's
    const std::vector<std::uint8_t>* _free = nullptr;  // the grid in use: 1 where the hole may be
    std::vector<GoalCell> _otherGoals, _currentGoals;
    std::vector<float> _distance;
    std::vector<int> _parent;
};
