#pragma once
/// A short burst of confetti in the interface: pieces fly out from this object's rectangle,
/// spin, fall and fade, and are gone after `lifetime` seconds. Drawn over the siblings before it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
}

class Velmora_Burst : public engine::Component {
public:
    int count = 36;
    float lifetime = 0.9f;
    float speed = 1500;    ///< canvas units per second, at most
    float gravity = 2600;  ///< canvas units per second squared, downwards
    std::vector<engine::Color> colors{
        {1, 0.11f, 0.49f, 1}, {1, 0.76f, 0, 1}, {0.49f, 0.78f, 1, 1}, {1, 1, 1, 1}};

    /// Starts a burst (a burst still flying is cut short).
    void play();
    /// The pieces of the burst in flight.
    int pieces() const { return static_cast<int>(_pieces.size()); }

protected:
    void onDisable() override;

private:
    struct Piece {
        engine::Ref<engine::GameObject> object;
        engine::Vec2 velocity;
        float spin, angle;
    };
    engine::Routine fly();
    void clear();
    std::vector<Piece> _pieces;
    engine::RoutineHandle _flight;
};
