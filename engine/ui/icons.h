#pragma once
/// Simple interface icons drawn as signed distance fields (on the CPU, at first use) into the
/// game font's atlas, so that an Image shows them crisp at any size in its colour and icons
/// and text draw in one batch.
#include "engine/core/math.h"
#include "engine/ui/font.h"

namespace engine {

enum class Icon {
    None,
    Gear,
    Play,
    Cross,
    Check,
    Arrow,
    Coin,
    Cart,
    Star,
    NoAds,
    Back,
    Hand,
    Pause,
    Plus,
    Heart,
    Lock,
    Count
};

class IconAtlas {
public:
    static IconAtlas& instance();
    /// The atlas the icons live in (the game font's).
    const AlphaAtlas& atlas() const;
    /// Texture rectangle of an icon: uvMin top-left, uvMax bottom-right (as glyphs).
    void uv(Icon icon, Vec2& uvMin, Vec2& uvMax) const;
    /// Signed distance of an icon's shape at p (p in -1..1, y up): negative inside.
    static float distance(Icon icon, Vec2 p);
    static constexpr int kCell = 96;
    static constexpr float kSpread = 9;  ///< texels of distance across the stored range

private:
    IconAtlas();
    int _index[int(Icon::Count)] = {};
};

}  // namespace engine
