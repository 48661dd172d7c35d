#pragma once
/// Surface description shared by every renderer that holds it (std::shared_ptr): recolouring a
/// material in place changes every object drawn with it, as the game's palette expects.
/// Texture coordinates are transformed as uv * scale + offset (tiling, then offset).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

/// Opaque first, then cut-out (alpha test), then transparent (blended, back to front).
enum class RenderMode { Opaque, Cutout, Transparent };

class Material {
public:
    explicit Material(Color color = Color::white(), std::string name = "material");
    static std::shared_ptr<Material> create(Color color = Color::white(),
                                            std::string name = "material");
    /// A separate copy (for an object that must not share the colour).
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    std::string name;
    std::shared_ptr<Texture> mainTexture;  ///< null: plain colour
    RenderMode renderMode = RenderMode::Opaque;
    float alphaCutoff = 0.5f;  ///< cut-out: texels with alpha * colour alpha below this are dropped
    bool lit = true;           ///< false: colour and texture only, no light or shadow
    bool doubleSided = false;

    Color color() const { return _color; }
    void setColor(Color c) { _color = c; }

    Vec2 mainTextureOffset() const { return _mainOffset; }
    void setMainTextureOffset(Vec2 offset) { _mainOffset = offset; }
    Vec2 mainTextureScale() const { return _mainScale; }
    void setMainTextureScale(Vec2 scale) { _mainScale = scale; }
    /// Offsets by shader property name; "_MainTex" is the main texture's.
    Vec2 getTextureOffset(std::string_view property) const;
    void setTextureOffset(std::string_view property, Vec2 offset);
    Vec2 textureOffset(std::string_view property) const { return getTextureOffset(property); }
    Vec2 getTextureScale(std::string_view property) const;
    void setTextureScale(std::string_view property, Vec2 scale);

private:
    Color _color;
    Vec2 _mainOffset{0, 0};
    Vec2 _mainScale{1, 1};
    std::map<std::string, Vec2, std::less<>> _otherOffsets, _otherScales;
};

}  // namespace engine
