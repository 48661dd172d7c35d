/*
 * Passes progression, catalogue, advertisement and rating values straight to and from the
 * preference store. No copy is held here, so each getter asks the store again and falls back to
 * the default it passes along. Key names and defaults must agree with the table in pref_keys.cpp.
 */
#include "game/core/prefs_manager.h"

#include "engine/prefs/preferences.h"
#include "game/core/game_data.h"

int Velmora_PrefsManager::GetLevel() {
    return engine::Prefs::getInt("level", 0);
}
void Velmora_PrefsManager::SetLevel(int level) {
    // Overwrites whatever is stored, even with a lower level; OnLevelEnd is the call that only
    // raises.
    engine::Prefs::setInt("level", level);
}
// Raised inside the store's transaction: a value read earlier never lowers what is stored.
void Velmora_PrefsManager::OnLevelEnd(int level) {
    engine::Prefs::raiseInt("level", level);
}

int Velmora_PrefsManager::GetBonusLevel() {
    return engine::Prefs::getInt("bonus_level", 0);
}
void Velmora_PrefsManager::SetBonusLevel(int level) {
    engine::Prefs::setInt("bonus_level", level);
}
void Velmora_PrefsManager::NextBonusLevel() {
    // The step depends on the number of chains now in bonusArray, so the bonus catalogue has to be
    // loaded before this call.
    SetBonusLevel(
        Velmora_GameData::followingIndex(GetBonusLevel(), Velmora_GameData::bonusArray.size()));
}

std::string Velmora_PrefsManager::GetLevelOrder() {
    return engine::Prefs::getString("level_order", std::string(DefaultLevelOrder));
}
void Velmora_PrefsManager::SetLevelOrder(const std::string& order) {
    engine::Prefs::setString("level_order", order);
}

std::string Velmora_PrefsManager::GetBonusLevelOrder() {
    return engine::Prefs::getString("bonus_level_order", std::string(DefaultBonusLevelOrder));
}
void Velmora_PrefsManager::SetBonusLevelOrder(const std::string& order) {
    engine::Prefs::setString("bonus_level_order", order);
}

bool Velmora_PrefsManager::GetAdStatus() {
    return engine::Prefs::getInt("ads", 1) == 1;
}
void Velmora_PrefsManager::SetAdStatus(bool status) {
    // Written as 1 or 0 because GetAdStatus compares with 1 and takes any other number as off.
    engine::Prefs::setInt("ads", status ? 1 : 0);
}

int Velmora_PrefsManager::getRateStatus() {
    return engine::Prefs::getInt("rate", 1);
}
void Velmora_PrefsManager::setRateStatus(int i) {
    engine::Prefs::setInt("rate", i);
}
int Velmora_PrefsManager::getLastRate() {
    return engine::Prefs::getInt("lastRateLevel", 0);
}
void Velmora_PrefsManager::setLastRate(int lastRate) {
    engine::Prefs::setInt("lastRateLevel", lastRate);
}
