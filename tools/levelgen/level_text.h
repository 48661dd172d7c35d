#pragma once
/// Reads and writes the level file format: rows `SHAPE,sx@sy@sz,x@y@z,angle,kind` each ended by
/// ';'. Written files put one row on each line, so that row N of a message is line N. As the
/// game does, reading allows blanks around fields and skips blank rows.
#include <string>
#include <string_view>
#include <vector>

#include "tools/levelgen/level_object.h"

namespace levelgen {

/// Something wrong with one row (numbered from 1) or, with row 0, with the whole level.
struct Problem {
    int row = 0;
    std::string message;
};

struct ParsedLevel {
    std::vector<LevelObject> objects;
    std::vector<int> rows;  // the row number of each object, as problems name them
    std::vector<Problem> problems;
};

class LevelText {
public:
    static std::string format(const std::vector<LevelObject>& objects);
    static std::string formatRow(const LevelObject& object);
    /// Numbers as the files hold them: at most three decimals, no trailing zeros, never "-0".
    static std::string formatNumber(float value);

    /// Strict reading: a row the game would skip or build differently from what its author
    /// meant (an unknown shape letter, a missing field or number) is a problem, not a guess.
    static ParsedLevel parse(std::string_view text);
};

}  // namespace levelgen
