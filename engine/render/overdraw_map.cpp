/*
 * Turns fragment counts into a picture by looking each one up on a seven-colour ramp. The image
 * function walks the output pixels, flips the row order and rounds the blended colour to bytes.
 */
#include "engine/render/overdraw_map.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color overdrawColor(float fragments) {
    static constexpr Color kRamp[] = {{0, 0, 0, 1},
                                      {0.10f, 0.22f, 0.75f, 1},
                                      {0.10f, 0.70f, 0.25f, 1},
                                      {0.95f, 0.85f, 0.10f, 1},
                                      {0.90f, 0.15f, 0.10f, 1},
                                      {0.95f, 0.45f, 0.75f, 1},
                                      {1, 1, 1, 1}};
    constexpr int last = int(std::size(kRamp)) - 1;
    // NaN and infinite counts come out black; the rest is held to 0..6.
    const float f = std::isfinite(fragments) ? std::clamp(fragments, 0.0f, float(last)) : 0.0f;
    // Stopping at last - 1 keeps i + 1 inside the ramp: 6 gives i = 5 and t = 1, pure white, while
    // 2.5 lies halfway from green to yellow.
    const int i = std::min(int(f), last - 1);
    const float t = f - float(i);
    const Color a = kRamp[i], b = kRamp[i + 1];
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

std::vector<std::uint8_t> overdrawImage(const std::vector<float>& counts, int width, int height) {
    std::vector<std::uint8_t> rgba(std::size_t(std::max(0, width)) * std::max(0, height) * 4, 0);
    // Too few counts leave the picture at full size but all zero, alpha included.
    if (counts.size() < std::size_t(width) * std::size_t(height)) return rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color c = overdrawColor(counts[std::size_t(height - 1 - y) * width + x]);
            std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(c.r * 255 + 0.5f);
            p[1] = std::uint8_t(c.g * 255 + 0.5f);
            p[2] = std::uint8_t(c.b * 255 + 0.5f);
            p[3] = 255;
        }
    return rgba;
}

}  // namespace engine
