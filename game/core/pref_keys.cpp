#include "game/core/pref_keys.h"

#include <array>

#include "game/core/flag_ship.h"

std::optional<Velmora_PrefKeys::Type> Velmora_PrefKeys::typeOf(std::string_view key) {
    static constexpr std::array<std::string_view, 20> ints = {
        "level",        "bonus_level",   "ads",         "rate",          "lastRateLevel",
        "Reward",       "con_key",       "theme_key",   "haptic",        "GmNoAd",
        "dimoundcount", "rate_day",      "CustomColor", "Defaultstatus", "Spacestatus",
        "Candystatus",  "Ancientstatus", "Citystatus",  "shape_cue",     "reduce_motion"};
    static constexpr std::array<std::string_view, 10> strings = {
        "level_order",   "bonus_level_order", "PlayedData", "data-key",    "version",
        "PlatformColor", "PipeColor",         "EnemyColor", "FriendColor", "CameraColor"};
    for (std::string_view k : ints)
        if (k == key) return Type::Int;
    for (std::string_view k : strings)
        if (k == key) return Type::String;
    if (key.starts_with(Velmora_FlagShip::keyPrefix)) return Type::Int;
    return std::nullopt;
}
