#pragma once
/// The overdraw view: a heat map of the fragments drawn for each screen pixel, as the usual
/// engines' debug views colour it: black nothing, blue once, green twice, yellow three times,
/// red four, white six and more (blended in between).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

Color overdrawColor(float fragments);
/// RGBA8 rows top first (ready for a PNG) from counts with rows bottom-up (RenderStats).
std::vector<std::uint8_t> overdrawImage(const std::vector<float>& counts, int width, int height);

}  // namespace engine
