#pragma once
/// The rules every level must keep, in one place, so that the generator refuses what a
/// designer's `--check` would reject and the other way round.
#include <string>
#include <vector>

#include "game/core/level_space.h"
#include "tools/levelgen/level_text.h"

namespace levelgen {

enum class LevelKind { normal, bonus };

struct LevelRules {
    /// Rounding of written numbers: touching footprints may come out this much closer.
    static constexpr float tolerance = 0.002f;
    static constexpr float maxKillAcross = 0.75f;
    static constexpr float maxKillHeight = 1.5f;
    static constexpr float maxScale = 3.0f;
    static constexpr size_t maxObjects = level_space::maxObjects;
};

class LevelChecker {
public:
    /// Bonus levels pull in whatever they hold, so there they are checked only for room and
    /// for rows that would end the bonus; normal levels must also be winnable by the hole.
    static LevelKind kindOfName(const std::string& name);

    /// Problems of a parsed level, in row order, each naming its row; empty when it is fine.
    /// `rows` gives each object's row number (as ParsedLevel has it); empty means 1, 2, 3...
    static std::vector<Problem> check(const std::vector<LevelObject>& objects, LevelKind kind,
                                      const std::vector<int>& rows = {});

    /// Reads, parses and checks a level text.
    static std::vector<Problem> checkText(const std::string& text, LevelKind kind);

    /// A one-line description of an object for messages: "Save sphere at 1.2@0.25@3".
    static std::string describe(const LevelObject& object);
};

}  // namespace levelgen
