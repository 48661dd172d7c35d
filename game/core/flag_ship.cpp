/*
 * Stores a flag as the integer 1 under its prefixed key; a missing key reads as 0 and so as not
 * set.
 */
#include "game/core/flag_ship.h"

#include "engine/prefs/preferences.h"

bool Velmora_FlagShip::GetFlag(std::string_view key) {
    return engine::Prefs::getInt(keyPrefix + std::string(key), 0) == 1;
}

bool Velmora_FlagShip::GetFlag(int key) {
    // The number becomes decimal text, so 7 and "7" name the same flag.
    return GetFlag(std::to_string(key));
}

void Velmora_FlagShip::SetFlag(std::string_view key) {
    engine::Prefs::setInt(keyPrefix + std::string(key), 1);
}

void Velmora_FlagShip::SetFlag(int key) {
    SetFlag(std::to_string(key));
}
