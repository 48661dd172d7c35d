#pragma once
/// The seven named colours of a palette text: five hex colours separated by ",". Entry 0 is
/// saveColor, 1 killColor (and doorColor), 2 darkColor (and holeColor), 3 lightColor, 4
/// waterColor; later entries are ignored and a text of fewer than five entries reads as the
/// default palette. In bonus mode holeColor is "353535".
#include <string_view>

#include "engine/core/math.h"

class Velmora_Palette {
public:
    static constexpr std::string_view DefaultPalette = "#ffffff,#ff1c7d,#ffc301,#fff310,#7cc8ff";

    engine::Color saveColor, killColor, darkColor, lightColor, doorColor, waterColor, holeColor;

    /// Every colour black: no palette applied yet.
    Velmora_Palette() = default;
    /// Throws std::invalid_argument, naming the entry, when one of the five entries is not a hex
    /// colour; nothing is built then.
    explicit Velmora_Palette(std::string_view allColorHex);
};
