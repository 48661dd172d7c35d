/*
 * Translates between the game's layer names and their numbers by scanning one constant table in
 * either direction, so a layer added to the table is known to both lookups at once.
 */
#include "game/common/layers.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, Velmora_Layers>, 9> kNames{{
    {"Default", Velmora_Layers::Default},
    {"HoleCollider", Velmora_Layers::HoleCollider},
    {"KillBrick", Velmora_Layers::KillBrick},
    {"SaveBrick", Velmora_Layers::SaveBrick},
    {"Border", Velmora_Layers::Border},
    {"KillFallen", Velmora_Layers::KillFallen},
    {"SaveFallen", Velmora_Layers::SaveFallen},
    {"Detector", Velmora_Layers::Detector},
    {"Ball", Velmora_Layers::Ball},
}};

}  // namespace

std::optional<int> velmoraLayerFromName(std::string_view name) {
    // Names must match exactly, case included: "killbrick" finds nothing.
    for (const auto& [n, layer] : kNames)
        if (n == name) return static_cast<int>(layer);
    return std::nullopt;
}

std::string_view velmoraLayerName(int layer) {
    // The returned view points into a string literal, so it stays valid for the whole run.
    for (const auto& [n, l] : kNames)
        if (static_cast<int>(l) == layer) return n;
    return {};
}
