#pragma once
/// Where an object stands on the platform, seen from above: the union of circles and turned
/// rectangles in the ground plane (world x, z). The autoplayer keeps the hole's rim away from
/// the footprints of Save objects and steers onto those of Kill objects.
#include <vector>

#include "engine/core/math.h"

namespace engine {
class GameObject;
}

class Velmora_Footprint {
public:
    struct Part {
        engine::Vec2 centre{0};
        float radius = 0;          // a circle when halfSize is zero
        engine::Vec2 halfSize{0};  // a rectangle's half width (x) and half length (z)
        float angle = 0;           // the rectangle's turn about the vertical, radians
        float cosAngle = 1, sinAngle = 0;
    };

    void addCircle(engine::Vec2 centre, float radius);
    void addRectangle(engine::Vec2 centre, engine::Vec2 halfSize, float angle);

    /// Ground-plane distance from p to the nearest point of the footprint (0 inside it).
    float distanceTo(engine::Vec2 p) const;
    /// Radius of a circle about the centre that holds every part.
    float reach(engine::Vec2 centre) const;
    bool empty() const { return _parts.empty(); }
    const std::vector<Part>& parts() const { return _parts; }

    /// The footprint of an object's solid colliders as they stand now (triggers left out).
    static Velmora_Footprint of(const engine::GameObject& object);

private:
    std::vector<Part> _parts;
};
