/*
 * Stores texture offsets and scales by property name. The main texture's values live in plain
 * fields, shared with the inline accessors of the header, and other names go to maps. Getters and
 * setters must test the name alike, or a value would be written to one place and read from the
 * other.
 */
#include "engine/render/material.h"

namespace engine {
namespace {
constexpr std::string_view kMainTex = "_MainTex";
}

Material::Material(Color color, std::string name) : name(std::move(name)), _color(color) {}

std::shared_ptr<Material> Material::create(Color color, std::string name) {
    return std::make_shared<Material>(color, std::move(name));
}

Vec2 Material::getTextureOffset(std::string_view property) const {
    if (property == kMainTex) return _mainOffset;
    const auto it = _otherOffsets.find(property);
    return it == _otherOffsets.end() ? Vec2(0) : it->second;
}

void Material::setTextureOffset(std::string_view property, Vec2 offset) {
    if (property == kMainTex) {
        _mainOffset = offset;
        return;
    }
    // The map owns its keys, so writing builds a string; lookups compare the view directly through
    // std::less<>.
    _otherOffsets[std::string(property)] = offset;
}

Vec2 Material::getTextureScale(std::string_view property) const {
    if (property == kMainTex) return _mainScale;
    const auto it = _otherScales.find(property);
    // Unset scales read as 1 and unset offsets as 0, which leaves uv * scale + offset equal to uv.
    return it == _otherScales.end() ? Vec2(1) : it->second;
}

void Material::setTextureScale(std::string_view property, Vec2 scale) {
    if (property == kMainTex) {
        _mainScale = scale;
        return;
    }
    _otherScales[std::string(property)] = scale;
}

}  // namespace engine
