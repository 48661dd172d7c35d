#pragma once
/// An object circling an anchor object in the world x-y plane, from a start to an end angle and
/// range. One angle convention throughout: angle a puts the object at anchor + (r cos a,
/// -r sin a), so angles grow clockwise from +x towards -y; construction, setStart and setEnd
/// all measure angles that way, in [0, 2pi). Hold it in a std::shared_ptr.
#include <memory>
#include <optional>

#include "engine/core/animation_curve.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/motion/rotation_direction.h"

class Velmora_RadialMove : public std::enable_shared_from_this<Velmora_RadialMove> {
public:
    engine::Ref<engine::GameObject> obj;
    engine::Ref<engine::GameObject> anchor;
    float startAngle = 0, endAngle = 0;  // radians
    float startRange = 0, endRange = 0;  // distance from the anchor
    float animTime = 0, delay = 0;       // seconds
    std::optional<engine::AnimationCurve> curveRange, curveAngle;
    Velmora_RotationDirection direction = Velmora_RotationDirection::Clockwise;

    /// Start and end both where the object stands now, relative to the anchor.
    Velmora_RadialMove(engine::GameObject* o, engine::GameObject* a);
    static std::shared_ptr<Velmora_RadialMove> create(engine::GameObject* o, engine::GameObject* a);

    /// Start (or end) range and angle of a world position about the anchor.
    void setStart(const engine::Vec3& end);
    void setEnd(const engine::Vec3& end);
    /// Makes the end angle lie on the chosen side of the start angle (at most one turn away).
    void setDirection(Velmora_RotationDirection d);
    /// Runs the move on Velmora_Moves::instance.
    engine::RoutineHandle start();

    /// Puts the object at (range, angle) about the anchor, world z 0; nothing when either is gone.
    void place(float range, float angle);
    /// The angle of a planar offset in this convention, in [0, 2pi).
    static float angleOf(const engine::Vec2& offset);

private:
    engine::Vec2 offsetFromAnchor(const engine::Vec3& point) const;
};
