#pragma once
/// Makes the text of one level from the catalogue and a seed, and refuses any level that
/// breaks the rules of LevelChecker, naming the level and the pattern that made it.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tools/levelgen/level_catalogue.h"
#include "tools/levelgen/pattern_families.h"

namespace levelgen {

struct GeneratedLevel {
    LevelBrief brief;
    std::string pattern;
    std::string text;
    int kills = 0;
    int saves = 0;
    int obstacles = 0;
    int coins = 0;
};

/// A pattern that put an object outside the platform, on another, or out of the hole's reach.
class LevelRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LevelGenerator {
public:
    static constexpr uint64_t defaultSeed = 1;

    explicit LevelGenerator(uint64_t seed = defaultSeed) : _seed(seed) {}

    /// One shipped level. Throws std::invalid_argument for a name the game does not ship and
    /// LevelRefused when the pattern breaks a rule.
    GeneratedLevel generate(const std::string& name) const;

    /// A level drawn by a designer as a bitmap (the characters of drawBitmap), at a cell pitch
    /// and object size in level units. Throws LevelRefused as generate() does.
    static GeneratedLevel fromPicture(const std::string& name, const Bitmap& picture, float cell,
                                      float size, const std::string& source);

private:
    static GeneratedLevel finish(const LevelBrief& brief, const Layout& layout);

    uint64_t _seed;
};

}  // namespace levelgen
