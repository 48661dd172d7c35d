/*
 * Builds one striped texture on first use and puts it on the palette's Save material, or takes it
 * off, as the stored shape cue option says. At start the option is applied once and a handler is
 * added to the options' change event, so later changes run the same refresh until the component is
 * destroyed.
 */
#include "game/themes/shape_cue.h"

#include <cstdint>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "game/themes/color_palette.h"
#include "game/themes/player_options.h"

namespace {
constexpr int kRows = 32;
// Three dark stripes across the surface's height, so that whichever side faces the camera (the
// top of a ball, the side of a box) shows at least one.
bool darkRow(int y) {
    // Of 32 rows, 3 to 6 cover v 3/32 to 7/32, about 0.09 to 0.22, so the row numbers hold only
    // for this kRows.
    return (y >= 3 && y < 7) || (y >= 14 && y < 18) || (y >= 25 && y < 29);
}
}  // namespace

const std::shared_ptr<engine::Texture>& Velmora_ShapeCue::band() {
    static const std::shared_ptr<engine::Texture> texture = [] {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < kRows; ++y) {
            const bool dark = darkRow(y);
            // The added half rounds to the nearest level: 0.22 * 255 + 0.5 is 56.6, which the cast
            // cuts to 56.
            const auto v = static_cast<std::uint8_t>(dark ? BandShade * 255 + 0.5f : 255);
            for (int x = 0; x < 2; ++x) rgba.insert(rgba.end(), {v, v, v, 255});
        }
        auto t = engine::Texture::create(2, kRows, std::move(rgba));
        t->name = "shape cue stripes";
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
    // With no live palette, or no Save material in it, nothing is changed.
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
