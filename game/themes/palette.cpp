/*
 * Cuts a palette text at its commas and converts the pieces to colours, with the game mode
 * deciding the hole's colour last.
 */
#include "game/themes/palette.h"

#include <string>
#include <vector>

#include "game/core/game_config.h"
#include "game/motion/color_manager.h"

namespace {

// Empty pieces are kept, so "a,,b" gives three, and a text without commas gives one. The pieces
// are views into the caller's text.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t at = text.find(',');
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

Velmora_Palette::Velmora_Palette(std::string_view allColorHex) {
    std::vector<std::string_view> hex = splitAtCommas(allColorHex);
    // This replacement guarantees that hex[0] to hex[4] exist below.
    if (hex.size() < 5) hex = splitAtCommas(DefaultPalette);
    saveColor = Velmora_ColorManager::Color(hex[0]);
    killColor = Velmora_ColorManager::Color(hex[1]);
    darkColor = Velmora_ColorManager::Color(hex[2]);
    lightColor = Velmora_ColorManager::Color(hex[3]);
    doorColor = killColor;
    waterColor = Velmora_ColorManager::Color(hex[4]);
    holeColor = darkColor;
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Bonus)
        holeColor = Velmora_ColorManager::Color("353535");
}
