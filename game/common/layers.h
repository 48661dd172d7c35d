#pragma once
/// Physics layers of the game. A released object moves three layers up (KillBrick to KillFallen,
/// SaveBrick to SaveFallen) and back down when it leaves the hole's mouth.
#include <optional>
#include <string_view>

enum class Velmora_Layers : int {
    Default = 0,
    HoleCollider = 8,
    KillBrick = 9,
    SaveBrick = 10,
    Border = 11,
    KillFallen = 12,
    SaveFallen = 13,
    Detector = 14,
    Ball = 15,
};

/// The layer number that bears this name ("KillBrick" gives 9); none for an unknown name.
std::optional<int> velmoraLayerFromName(std::string_view name);
/// The name of a game layer, or an empty view for a number the game does not name.
std::string_view velmoraLayerName(int layer);
/// A kill object's layer, on the platform or released (KillBrick, KillFallen).
inline bool isKillLayer(int layer) {
    return layer == int(Velmora_Layers::KillBrick) || layer == int(Velmora_Layers::KillFallen);
}
/// A save object's layer, on the platform or released (SaveBrick, SaveFallen).
inline bool isSaveLayer(int layer) {
    return layer == int(Velmora_Layers::SaveBrick) || layer == int(Velmora_Layers::SaveFallen);
}
