#pragma once
/// The scenery theme in force, as the drone and the palette read it.
#include "game/themes/theme_controller.h"

inline Velmora_Theme velmoraCurrentTheme() {
    return Velmora_ThemeController::VelmoraTheme;
}
