#pragma once
/// The directional light of a scene: shines along its object's forward axis with a colour and an
/// intensity, adds an ambient colour everywhere, and casts soft shadows (one shadow map, filtered)
/// onto renderers that receive them. The first enabled light is used.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Light : public Component {
public:
    ~Light() override;

    Color color = Color::white();
    float intensity = 1.0f;
    Color ambientColor{0.45f, 0.47f, 0.52f, 1};
    bool shadows = true;
    float shadowStrength = 0.55f;  ///< 0 no darkening .. 1 no direct light in shadow
    float shadowDistance = 40.0f;  ///< shadows are drawn this far in front of the camera
    int shadowResolution = 1024;   ///< shadow map size in texels
    float shadowBias = 0.04f;      ///< depth bias in world units
    /// Filter radius in shadow-map texels: 0 takes one bilinear comparison (cheapest), more
    /// takes four spread over the radius (softer).
    float shadowSoftness = 1.5f;

    Vec3 direction() const;
    static Light* main();
    static const std::vector<Light*>& all();

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
