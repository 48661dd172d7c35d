#include "tools/levelgen/level_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace levelgen {
namespace {

constexpr int kNormalLevels = 200;
constexpr int kBonusLevels = 19;

// The families by stage of the game. Within a stage, the chains take the families of each list
// in turn, so neighbouring chains look different, and a chain's first level (a formation to
// read) never shares its family with the second (a field or a structure to work through).
struct Stage {
    int firstChain;
    std::vector<Family> firstLevel;
    std::vector<Family> secondLevel;
};

const std::vector<Stage>& stages() {
    using enum Family;
    static const std::vector<Stage> table = {
        // {first chain (counted from 0), families of first levels, families of second levels}
        {0, {picture, letters}, {rings, pyramid, field}},
        {3, {letters, picture, spiral}, {field, stacks, rings}},
        {10, {picture, spiral, letters, pyramid}, {walls, field, props, rings}},
        {22, {letters, rings, stacks, picture}, {maze, mixed, field, walls}},
        {40, {spiral, picture, props, letters}, {walls, mixed, maze, pyramid}},
        {60, {mixed, pyramid, rings, letters}, {maze, field, props, walls}},
        {80, {picture, mixed, stacks, spiral}, {maze, walls, field, mixed}},
    };
    return table;
}

const std::vector<Family> kBonusFamilies = {Family::bonusField, Family::bonusRings,
                                            Family::bonusSpiral};

// The first chains teach: no Save object at all, then a few blockers, then woven ones.
constexpr int kFirstBlockerChain = 3;
constexpr int kFirstWovenChain = 12;
constexpr int kFirstObstacleChain = 10;

int numberOf(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

Family familyFor(int chain, int slot, int turn) {
    const Stage* stage = &stages().front();
    for (const Stage& s : stages()) {
        if (s.firstChain <= chain) stage = &s;
    }
    const std::vector<Family>& families = slot == 0 ? stage->firstLevel : stage->secondLevel;
    return families[static_cast<size_t>(chain - stage->firstChain + turn) % families.size()];
}

LevelBrief normalBrief(const std::string& name, int chain, int slot, bool inOrder, int turn = 0) {
    const int last = static_cast<int>(LevelCatalogue::chains().size()) - 1;
    const float d = std::clamp(static_cast<float>(chain) / static_cast<float>(last), 0.0f, 1.0f);
    LevelBrief brief;
    brief.name = name;
    brief.chain = chain;
    brief.slot = slot;
    brief.inOrder = inOrder;
    brief.family = familyFor(chain, slot, turn);

    float kills = 7.0f + 38.0f * std::pow(d, 0.85f);
    if (slot == 1) kills *= 1.1f;
    // Every fifth chain eases off, a breather before the climb goes on.
    if (chain % 5 == 4) kills *= 0.8f;
    brief.pattern.kills = static_cast<int>(std::lround(kills));
    brief.pattern.difficulty = d;
    // Early objects are large and easy to see; later ones smaller and more varied.
    brief.pattern.minSize = std::round((0.5f - 0.15f * d) / 0.05f) * 0.05f;
    brief.pattern.maxSize = std::round((0.6f - 0.05f * d) / 0.05f) * 0.05f;
    brief.pattern.obstacles = chain >= kFirstObstacleChain;

    PatternBrief& p = brief.pattern;
    if (chain >= kFirstWovenChain) {
        p.saveStyle = SaveStyle::woven;
        p.saves = static_cast<int>(std::lround(2.0f + 8.0f * d)) + slot;
    } else if (chain >= kFirstBlockerChain) {
        p.saveStyle = SaveStyle::blockers;
        p.saves = 1 + (chain - kFirstBlockerChain) / 4;
    }
    p.centreSave = p.saves > 0;
    return brief;
}

LevelBrief bonusBrief(const std::string& name, int index) {
    const float d = static_cast<float>(index) / static_cast<float>(kBonusLevels - 1);
    LevelBrief brief;
    brief.name = name;
    brief.bonus = true;
    brief.chain = index;
    brief.inOrder = true;
    brief.family = kBonusFamilies[static_cast<size_t>(index) % kBonusFamilies.size()];
    brief.pattern.kills = 36 + static_cast<int>(std::lround(24.0f * d));
    brief.pattern.coins = 10 + static_cast<int>(std::lround(8.0f * d));
    brief.pattern.minSize = 0.35f;
    brief.pattern.maxSize = 0.5f;
    brief.pattern.difficulty = d;
    return brief;
}

}  // namespace

const std::string& LevelCatalogue::defaultOrder() {
    static const std::string order =
        "|1,2|3,4|5,6|7,8|9,10|11,12|13,14|15,16|17,18|19,20|21,22|23,24|25,26|88,28|29,30|31,32|"
        "33,34|35,36|"
        "37,38|39,40|41,42|43,44|45,46|47,48|49,50|52,53|54,55|56,57|58,59|60,61|62,63|64,65|33,45|"
        "70,71|72,73|"
        "74,75|76,77|78,79|80,81|82,83|84,85|86,87|88,89|14,91|92,93|94,95|96,97|181,23|100,101|"
        "102,103|104,105|"
        "106,107|108,109|110,111|112,113|114,115|116,117|118,119|120,121|122,123|124,125|126,127|"
        "128,129|130,131|"
        "132,133|134,135|136,137|178,139|140,141|142,143|144,145|146,147|148,149|150,151|152,153|"
        "154,155|156,157|"
        "158,159|160,161|162,163|164,165|166,167|168,169|170,171|172,173|174,175|176,177|178,179|"
        "180,181|182,183|"
        "184,185|186,75|188,189|190,191|192,193|194,195|196,197|198,199";
    return order;
}

const std::vector<std::vector<std::string>>& LevelCatalogue::chains() {
    static const std::vector<std::vector<std::string>> parsed = [] {
        std::vector<std::vector<std::string>> result;
        const std::string& order = defaultOrder();
        // The piece before the first '|' is not a chain.
        size_t start = order.find('|');
        while (start != std::string::npos) {
            const size_t end = order.find('|', start + 1);
            const std::string entry = order.substr(
                start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            std::vector<std::string> names;
            size_t from = 0;
            while (from <= entry.size()) {
                const size_t comma = entry.find(',', from);
                names.push_back(entry.substr(
                    from, comma == std::string::npos ? std::string::npos : comma - from));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            result.push_back(names);
            start = end;
        }
        return result;
    }();
    return parsed;
}

const std::vector<std::string>& LevelCatalogue::levelNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int n = 1; n <= kNormalLevels; ++n) all.push_back(std::to_string(n));
        for (int n = 1; n <= kBonusLevels; ++n) all.push_back("b" + std::to_string(n));
        return all;
    }();
    return names;
}

std::optional<LevelBrief> LevelCatalogue::brief(const std::string& name) {
    if (std::find(levelNames().begin(), levelNames().end(), name) == levelNames().end())
        return std::nullopt;
    if (name[0] == 'b') return bonusBrief(name, numberOf(name.substr(1)) - 1);

    const auto firstPlace = [](const std::string& wanted) -> std::optional<std::pair<int, int>> {
        const auto& all = chains();
        for (size_t c = 0; c < all.size(); ++c) {
            for (size_t s = 0; s < all[c].size(); ++s) {
                if (all[c][s] == wanted)
                    return std::pair{static_cast<int>(c), static_cast<int>(s % 2)};
            }
        }
        return std::nullopt;
    };
    if (const auto place = firstPlace(name))
        return normalBrief(name, place->first, place->second, true);
    // Left out of the order (a spare, or one the game may pick as a replacement): as hard as the
    // nearest lower level the order holds, with families turning on so that neighbours differ.
    const int number = numberOf(name);
    for (int lower = number - 1; lower >= 1; --lower) {
        if (const auto place = firstPlace(std::to_string(lower))) {
            return normalBrief(name, place->first, (place->second + number - lower) % 2, false,
                               number - lower);
        }
    }
    return normalBrief(name, 0, 0, false);
}

}  // namespace levelgen
