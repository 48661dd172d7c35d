#pragma once
/// The game's logo, drawn with interface widgets at 520 canvas units and scaled to `size`: the
/// splash shows it, and the rate-us card wears it, so a player sees the same game asking.
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace scenes {

struct Logo {
    engine::GameObject* root = nullptr;
    engine::GameObject* cube = nullptr;  ///< the white cube tipping into the hole
};

Logo buildLogo(engine::Scene& s, engine::Transform* parent, engine::Vec2 at, float size);

}  // namespace scenes
