#pragma once
/// The scenery theme in force, as the drone and the palette read it: the default theme in every
/// scene until the theme shop's choice can be read.
#include "game/common/theme.h"

inline Velmora_Theme velmoraCurrentTheme() {
    // connected when the themes land: the theme controller's VelmoraTheme
    return Velmora_Theme::Default;
}
