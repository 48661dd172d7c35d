#include "game/core/game_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "game/core/game_config.h"
#include "game/core/prefs_manager.h"

namespace {

std::vector<std::string> splitAll(std::string_view s, char separator) {
    std::vector<std::string> pieces;
    for (;;) {
        const auto at = s.find(separator);
        pieces.emplace_back(s.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        s.remove_prefix(at + 1);
    }
}

// Any index selects an entry: the remainder is taken towards the table, never below zero.
std::size_t wrap(int level, std::size_t size) {
    const long long n = static_cast<long long>(size);
    return static_cast<std::size_t>(((level % n) + n) % n);
}

}  // namespace

void Velmora_GameData::awake() {
    DATA = Velmora_PrefsManager::GetLevelOrder();
    BONUSDATA = Velmora_PrefsManager::GetBonusLevelOrder();
    Velmora_GameConfig::LevelToOpen = Velmora_PrefsManager::GetLevel();
    Velmora_GameConfig::BonusLevelToOpen = Velmora_PrefsManager::GetBonusLevel();
    instance = this;

    std::vector<std::string> pieces = splitAll(DATA, '|');
    if (pieces.size() < 2) {
        // A stored order without a single chain would leave nothing to play (and nothing to
        // take an index modulo): the default catalogue stands in.
        engine::Log::warning(
            fmt::format("level order \"{}\" holds no chain; playing the default catalogue", DATA));
        pieces = splitAll(Velmora_PrefsManager::DefaultLevelOrder, '|');
    }
    FIRST = pieces.front();
    array.assign(pieces.begin() + 1, pieces.end());

    if (BONUSDATA.empty()) {
        engine::Log::warning("bonus level order is empty; playing the default bonus chains");
        bonusArray = splitAll(Velmora_PrefsManager::DefaultBonusLevelOrder, '|');
    } else {
        bonusArray = splitAll(BONUSDATA, '|');
    }

    // Progress made before the record existed counts as won. The record is built in memory and
    // written once, and stops after one lap of the catalogue: later laps only repeat entries, and
    // every test made on the record is a search for one entry, so the result is the same.
    std::string played = GetListString();
    if (played.empty()) {
        const int level = Velmora_PrefsManager::GetLevel();
        const int lap = std::min<long long>(level, static_cast<long long>(array.size()));
        for (int n = 0; n < lap; ++n) played += "|" + getRawData(n);
        if (!played.empty()) engine::Prefs::appendString(std::string(PlayedData), played);
    }

    nonPlayed.clear();
    for (const std::string& entry : array)
        if (played.find(entry) == std::string::npos) nonPlayed.push_back(entry);
}

void Velmora_GameData::onDestroy() {
    if (instance == this) instance = nullptr;
}

std::string Velmora_GameData::getLevelData(int level) const {
    if (level == -1) return "1,2";
    if (array.empty()) return "1,2";
    if (Velmora_PrefsManager::GetLevel() > static_cast<long long>(array.size()) &&
        !nonPlayed.empty())
        return nonPlayed[wrap(level, nonPlayed.size())];
    return array[wrap(level, array.size())];
}

std::string Velmora_GameData::getBonusLevelData(int level) const {
    if (level == -1) return "b1,b2";
    if (bonusArray.empty()) return "b1,b2";
    return bonusArray[wrap(level, bonusArray.size())];
}

std::string Velmora_GameData::getRawData(int level) const {
    if (level == -1 || array.empty()) return "1,2";
    return array[wrap(level, array.size())];
}

int Velmora_GameData::followingIndex(int index, std::size_t size) {
    if (index < std::numeric_limits<int>::max()) return index + 1;
    const long long lap =
        std::clamp<long long>(static_cast<long long>(size), 1, std::numeric_limits<int>::max());
    return static_cast<int>(std::numeric_limits<int>::max() - (lap - 1));
}

void Velmora_GameData::AddLevel(const std::string& level) {
    // Appended inside the store's transaction: the record only grows, whoever wrote last.
    engine::Prefs::appendString(std::string(PlayedData), "|" + level);
}

std::string Velmora_GameData::GetListString() {
    return engine::Prefs::getString(std::string(PlayedData), "");
}

std::string Velmora_GameData::GetData() {
    return engine::Prefs::getString(std::string(DataKey), "");
}

void Velmora_GameData::SetData(const std::string& data) {
    engine::Prefs::setString(std::string(DataKey), data);
}
