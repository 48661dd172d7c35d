#pragma once
/// Draws its object with the shared palette material of one colour slot, so that it changes
/// colour with every other object of that slot. Applies the material before its first frame.
#include "engine/core/component.h"
#include "game/common/object_color.h"

class Velmora_ColoredObject : public engine::Component {
public:
    /// Set in the scene or by level building.
    Velmora_ObjectColor color = Velmora_ObjectColor::SaveColor;

    /// Gives the object's renderer the palette material of `color`. Without a palette in the
    /// scene, or without a renderer, the object keeps the material it has (with a log line).
    void setMaterial();

protected:
    void start() override;
};
