#pragma once
/// Which family makes which level, and how hard each level is. Difficulty follows the order in
/// which the game's default level order plays the chains, not the level names: level 88, first
/// played in the fourteenth chain, is an early level.
#include <optional>
#include <string>
#include <vector>

#include "tools/levelgen/pattern_families.h"

namespace levelgen {

struct LevelBrief {
    std::string name;
    bool bonus = false;
    /// The chain (from 0) of the default order that first plays the level; for a level the
    /// order leaves out, the chain of the nearest lower name it holds. Bonus levels: 0 to 18.
    int chain = 0;
    int slot = 0;  // 0 for a chain's first level, 1 for its second
    bool inOrder = false;
    Family family = Family::field;
    PatternBrief pattern;
};

class LevelCatalogue {
public:
    /// The game's default level order: chains separated by '|', names by ','.
    static const std::string& defaultOrder();
    /// The default order's chains, in play order.
    static const std::vector<std::vector<std::string>>& chains();
    /// Every level the game ships: "1" to "200", then "b1" to "b19".
    static const std::vector<std::string>& levelNames();
    /// The brief of a shipped level; nothing for any other name.
    static std::optional<LevelBrief> brief(const std::string& name);
};

}  // namespace levelgen
