/*
 * Rewrites the label with the platform's name on every update, if one is set.
 */
#include "game/themes/graphic_api.h"

#include "engine/core/engine.h"
#include "engine/ui/label.h"

void Velmora_GraphicAPI::update() {
    if (text) text->text = engine::Engine::current().platform().name();
}
