#pragma once
/// The colour-free sign of the objects to avoid: three dark stripes round every Save object,
/// drawn as a texture on the shared Save material, so it is the same on every shape and
/// in every theme and palette. The "Shape cue" switch turns it off. The component sits beside
/// the palette and puts the band on (or off) when it starts and whenever the switch changes.
#include <memory>

#include "engine/core/component.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

class Velmora_ShapeCue : public engine::Component {
public:
    /// Share of the material's brightness left in the stripes.
    static constexpr float BandShade = 0.22f;

    /// The stripes: dark across v 0.09 to 0.22, 0.44 to 0.56 and 0.78 to 0.91 of the surface's
    /// texture space, which runs up every side of the game's meshes; light between them.
    static const std::shared_ptr<engine::Texture>& band();
    /// Puts the band on a material, or takes it off.
    static void apply(engine::Material& material, bool on);
    /// Applies the switch's state to the live palette's Save material.
    static void refresh();

protected:
    void start() override;
    void handleOptionsChanged() { refresh(); }
    void onDestroy() override;
};
