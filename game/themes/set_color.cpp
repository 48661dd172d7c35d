/*
 * Recolours the material its mesh renderer holds, once at start; without a renderer or a material
 * it logs a warning and changes nothing.
 */
#include "game/themes/set_color.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

void Velmora_SetColor::start() {
    auto* renderer = getComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->material) {
        engine::Log::warning(
            fmt::format("set colour '{}': no mesh renderer with a material", gameObject().name));
        return;
    }
    renderer->material->setColor(color);
}
