/*
 * Swaps a placeholder child for a random prop once, when the object starts.
 */
#include "game/themes/theme_spawner.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"

void Velmora_ThemeSpawner::start() {
    // Runs before the check for templates, so an empty list still removes the child.
    if (transform().childCount() > 0) scene().destroy(&transform().child(0)->gameObject());
    if (objs.empty()) {
        engine::Log::warning("theme spawner '" + gameObject().name + "': no templates to spawn");
        return;
    }
    // The upper bound is exclusive: three templates give index 0, 1 or 2.
    const engine::Template& t = objs[std::size_t(engine::Random::range(0, int(objs.size())))];
    engine::GameObject* copy = scene().instantiate(t, &transform());
    if (copy) data.apply(copy->transform(), ScaleFactor);
}
