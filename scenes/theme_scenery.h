#pragma once
/// The scenery the themes switch: the background pieces behind the platform chain (built from a
/// template, so that the camera drone can clone them one flight ahead), the ground under the
/// chain, the props beside each platform, and the bonus levels' sparkles. Each themed piece has
/// one child per theme, in theme order.
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class Velmora_Sparkler;

namespace scenes {

/// The theme whose variants a newly built piece shows: the stored choice (the live controller's
/// once it exists), the default scenery in bonus chains. Outside 0..4 no variant shows.
int sceneryTheme();

/// One background piece: a themed object covering one flight of the chain.
const engine::Template& backgroundTemplate();
/// The props that stand beside and below one platform (a child of the platform template).
void buildPlatformScenery(engine::GameObject& platformRoot);

struct ThemeScenery {
    engine::GameObject* bg = nullptr;   ///< the running platform's background piece
    engine::GameObject* sea = nullptr;  ///< the default theme's ground variant
    Velmora_Sparkler* sparkler = nullptr;
};
/// The theme controller with both background pieces, the ground, and the sparkler.
ThemeScenery buildThemeScenery(engine::Scene& s);
/// The camera background a scene starts with: `defaultSky` in the default scenery, the colour a
/// theme change would set otherwise.
engine::Color sceneryCameraColor(engine::Color defaultSky);

}  // namespace scenes
