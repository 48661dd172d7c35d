#include "game/themes/shape_cue.h"

#include <cstdint>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "game/themes/color_palette.h"
#include "game/themes/player_options.h"

namespace {
constexpr int kRows = 16;
}

const std::shared_ptr<engine::Texture>& Velmora_ShapeCue::band() {
    static const std::shared_ptr<engine::Texture> texture = [] {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < kRows; ++y) {
            const bool dark = y >= 6 && y < 10;
            const auto v = static_cast<std::uint8_t>(dark ? BandShade * 255 + 0.5f : 255);
            for (int x = 0; x < 2; ++x) rgba.insert(rgba.end(), {v, v, v, 255});
        }
        auto t = engine::Texture::create(2, kRows, std::move(rgba));
        t->name = "shape cue band";
        return t;
    }();
    return texture;
}

void Velmora_ShapeCue::apply(engine::Material& material, bool on) {
    material.mainTexture = on ? band() : nullptr;
    material.setMainTextureScale({1, 1});
    material.setMainTextureOffset({0, 0});
}

void Velmora_ShapeCue::refresh() {
    if (const Velmroa_ColorPalette* palette = Velmroa_ColorPalette::Instance)
        if (auto save = palette->GetMaterial(Velmora_ObjectColor::SaveColor))
            apply(*save, Velmora_PlayerOptions::shapeCue());
}

void Velmora_ShapeCue::start() {
    refresh();
    Velmora_PlayerOptions::onChanged.add(this, &Velmora_ShapeCue::handleOptionsChanged);
}

void Velmora_ShapeCue::onDestroy() {
    Velmora_PlayerOptions::onChanged.remove(this, &Velmora_ShapeCue::handleOptionsChanged);
}
