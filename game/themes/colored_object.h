#pragma once
/// Draws its object with the shared palette material of one colour slot, so that it changes
/// colour with every other object of that slot. Applies the material before its first frame.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "game/common/object_color.h"

namespace engine {
class Material;
}

class Velmora_ColoredObject : public engine::Component {
public:
    /// The shared material of a slot (null when there is none). The scene's colour palette puts
    /// its own here while it lives, so that the level's objects, which colour themselves, need
    /// not know the palette (which listens to the game).
    using MaterialSource = std::function<std::shared_ptr<engine::Material>(Velmora_ObjectColor)>;
    static inline MaterialSource palette;

    /// Set in the scene or by level building.
    Velmora_ObjectColor color = Velmora_ObjectColor::SaveColor;

    /// Gives the object's renderer the palette material of `color`. Without a palette in the
    /// scene, or without a renderer, the object keeps the material it has (with a log line).
    void setMaterial();

protected:
    void start() override;
};
