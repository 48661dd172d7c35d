#pragma once
/// Simple interface icons drawn as signed distance fields into one atlas (on the CPU, at first
/// use), so that an Image can show them crisp at any size in its colour.
#include "engine/core/math.h"
#include "engine/ui/font.h"

namespace engine {

enum class Icon {
    None, Gear, Play, Cross, Check, Arrow, Coin, Cart, Star, NoAds, Back, Hand, Pause, Plus, Heart, Lock,
    Count
};

class IconAtlas {
public:
    static IconAtlas& instance();
    const AlphaAtlas& atlas() const { return _atlas; }
    /// Texture rectangle of an icon: uvMin top-left, uvMax bottom-right (as glyphs).
    void uv(Icon icon, Vec2& uvMin, Vec2& uvMax) const;
    /// Signed distance of an icon's shape at p (p in -1..1, y up): negative inside.
    static float distance(Icon icon, Vec2 p);
    static constexpr int kCell = 128;
    static constexpr float kSpread = 12;  ///< texels of distance across the stored range

private:
    IconAtlas();
    AlphaAtlas _atlas;
    int _columns = 4;
};

}  // namespace engine
