/*
 * Fetches the slot's shared material through the static palette function and hands it to the mesh
 * renderer, once at start and again whenever setMaterial is called.
 */
#include "game/themes/colored_object.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"

namespace {

// A level of hundreds of objects built without a palette says so once, not once per object.
bool warnedNoPalette = false;

}  // namespace

void Velmora_ColoredObject::start() {
    setMaterial();
}

void Velmora_ColoredObject::setMaterial() {
    if (!palette) {
        if (!warnedNoPalette)
            engine::Log::warning(
                fmt::format("coloured object '{}': no colour palette in the scene; objects keep "
                            "their own materials",
                            gameObject().name));
        warnedNoPalette = true;
        return;
    }
    // Finding a palette re-arms the warning, so a later scene without one is reported again.
    warnedNoPalette = false;
    auto* renderer = getComponent<engine::MeshRenderer>();
    if (!renderer) {
        engine::Log::warning(
            fmt::format("coloured object '{}' has no mesh renderer to colour", gameObject().name));
        return;
    }
    // A null answer from the source leaves the renderer's current material in place.
    if (auto material = palette(color)) renderer->material = material;
}
