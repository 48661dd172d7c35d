// The level set under assets/Levels, read as the game will read it and measured along the
// game's own default level order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "game/core/prefs_manager.h"
#include "tools/level_files.h"

namespace {

using level_files::Level;
using level_files::Row;

// The names are 1 to 200 and b1 to b19, 219 in all. PassTheLevelChecker expects that same number
// in the checker's output, so the two change together.
std::vector<std::string> shippedNames() {
    std::vector<std::string> names;
    for (int n = 1; n <= 200; ++n) names.push_back(std::to_string(n));
    for (int n = 1; n <= 19; ++n) names.push_back("b" + std::to_string(n));
    return names;
}

// Looks at the first character, so the name must not be empty.
bool isBonus(const std::string& name) {
    return name[0] == 'b';
}

// Parses each file once and keeps it for the later tests, a file with errors included, its message
// in `error`. References into a std::map survive later insertions, so a caller may hold one level
// while asking for another.
const Level& level(const std::string& name) {
    static std::map<std::string, Level> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        found = cache
                    .emplace(name, level_files::parse(level_files::read(level_files::shippedDir() /
                                                                        (name + ".txt"))))
                    .first;
    }
    return found->second;
}

// The default order's chains, as the game holds them.
std::vector<std::vector<std::string>> chains() {
    std::vector<std::vector<std::string>> result;
    const auto pieces =
        level_files::split(std::string(Velmora_PrefsManager::DefaultLevelOrder), '|');
    // Starts at 1 to leave out what stands before the first '|'. Index c of the result is thus
    // chain c + 1, as the messages below count.
    for (size_t i = 1; i < pieces.size(); ++i) result.push_back(level_files::split(pieces[i], ','));
    return result;
}

// Averages over levels, not over chains: levels with 10 and 14 Kill objects give 12. `some` must
// hold at least one level, or this divides zero by zero.
double meanKills(const std::vector<std::vector<std::string>>& some) {
    double total = 0;
    int levels = 0;
    for (const auto& chain : some) {
        for (const std::string& name : chain) {
            total += level(name).count(&Row::kill);
            ++levels;
        }
    }
    return total / levels;
}

// Measures from centre to centre on the ground, ignoring height and size. A level without Kill
// objects gives 1e9, which passes a minimum distance and fails a test for closeness.
float nearestKill(const Level& l, const Row& from) {
    float best = 1e9f;
    for (const Row& r : l.rows) {
        if (r.kill()) best = std::min(best, std::hypot(r.x() - from.x(), r.z() - from.z()));
    }
    return best;
}

TEST(ShippedLevels, EveryNameTheGameCanAskForHasAFile) {
    const std::vector<std::string> shipped = shippedNames();
    // A set, because the default orders may repeat names that are already in the shipped list.
    std::set<std::string> wanted(shipped.begin(), shipped.end());
    for (const auto& chain : chains()) wanted.insert(chain.begin(), chain.end());
    for (const auto& piece :
         level_files::split(std::string(Velmora_PrefsManager::DefaultBonusLevelOrder), '|')) {
        // Here each piece is used, the first included, unlike in chains().
        for (const auto& name : level_files::split(piece, ',')) wanted.insert(name);
    }
    for (const std::string& name : wanted) {
        EXPECT_TRUE(std::filesystem::is_regular_file(level_files::shippedDir() / (name + ".txt")))
            << name;
    }
}

TEST(ShippedLevels, EveryRowReadsCleanly) {
    for (const std::string& name : shippedNames()) {
        const Level& l = level(name);
        EXPECT_EQ(l.error, "") << "level " << name;
        EXPECT_FALSE(l.rows.empty()) << "level " << name;
    }
}

TEST(ShippedLevels, ObjectsStandInsideThePlayableRectangleApart) {
    for (const std::string& name : shippedNames()) {
        const Level& l = level(name);
        for (size_t i = 0; i < l.rows.size(); ++i) {
            const Row& r = l.rows[i];
            const float f = r.footprint();
            // An object rests on the floor when its centre is half its height up: a height of 2
            // needs a centre at 1. Shape 'X' takes its height from propSize instead of its scale.
            const float standing =
                r.shape == 'X' ? 0.5f * level_space::propSize : 0.5f * r.scale[1];
            const std::string where = "level " + name + " row " + std::to_string(i + 1);
            EXPECT_NEAR(r.position[1], standing, 0.002f) << where;
            // The footprint is added to the distance from the middle, so the edge of the object
            // has to be inside, not just its centre. The 0.002 allows for rounding in the files.
            EXPECT_LE(std::fabs(r.x()) + f, level_space::playableHalfWidth + 0.002f) << where;
            // The z range has separate limits at its two ends, so it cannot be tested with one
            // absolute value as x is.
            EXPECT_GE(r.z() - f, level_space::playableMinZ - 0.002f) << where;
            EXPECT_LE(r.z() + f, level_space::playableMaxZ + 0.002f) << where;
            // Comparing with earlier rows only visits each pair once and never a row with itself.
            for (size_t j = 0; j < i; ++j) {
                const Row& o = l.rows[j];
                // Treats both objects as circles. Footprints of 0.5 and 0.5 need centres at least
                // 0.998 apart, so touching is allowed.
                EXPECT_GE(std::hypot(r.x() - o.x(), r.z() - o.z()) + 0.002f, f + o.footprint())
                    << where << " overlaps row " << j + 1;
            }
        }
    }
}

TEST(ShippedLevels, KillObjectsFitTheHoleAndKindsSuitTheMode) {
    for (const std::string& name : shippedNames()) {
        const Level& l = level(name);
        EXPECT_GT(l.count(&Row::kill), 0) << "level " << name << " could never be cleared";
        for (const Row& r : l.rows) {
            if (r.kill() && r.shape != 'X') {
                // The wider of the two ground sides decides; height does not matter here.
                EXPECT_LE(std::max(r.scale[0], r.scale[2]), 0.75f) << "level " << name;
            }
            if (isBonus(name)) {
                EXPECT_TRUE(r.kill() || r.coin())
                    << "bonus level " << name << " holds kind " << r.kind;
            } else {
                EXPECT_FALSE(r.coin()) << "normal level " << name << " holds a coin";
            }
        }
        if (isBonus(name)) {
            EXPECT_GE(l.count(&Row::coin), 10) << "bonus level " << name;
        }
    }
}

// The program's checker holds the full rules, the hole's reach past Save objects included.
TEST(ShippedLevels, PassTheLevelChecker) {
    std::vector<std::string> args{"--check"};
    for (const std::string& name : shippedNames())
        args.push_back((level_files::shippedDir() / (name + ".txt")).string());
    const level_files::Outcome run = level_files::runLevelgen(args);
    // The exit code and the count are both needed: the count shows that the checker really saw the
    // whole list.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("checked 219 files, 0 with problems"), std::string::npos)
        << run.output;
}

TEST(DifficultyCurve, FirstChainsTeachWithFewObjectsAndNoTrap) {
    const auto all = chains();
    for (size_t c = 0; c < 3; ++c) {
        for (const std::string& name : all[c]) {
            const Level& l = level(name);
            EXPECT_EQ(l.count(&Row::avoided), 0) << "level " << name << " in chain " << c + 1;
            EXPECT_GE(l.count(&Row::kill), 6) << "level " << name;
            EXPECT_LE(l.count(&Row::kill), 12) << "level " << name;
        }
    }
}

TEST(DifficultyCurve, SaveObjectsComeEarlyAsAFewBlockersThenWovenAmongKills) {
    const auto all = chains();
    int early = 0, earlyWithSaves = 0;
    // Indices 3 to 11 are chains 4 to 12.
    for (size_t c = 3; c < 12; ++c) {
        for (const std::string& name : all[c]) {
            const Level& l = level(name);
            ++early;
            earlyWithSaves += l.count(&Row::save) > 0 ? 1 : 0;
            EXPECT_LE(l.count(&Row::save), 3) << "level " << name;
            for (const Row& r : l.rows) {
                if (r.save()) {
                    EXPECT_GE(nearestKill(l, r), 1.05f)
                        << "blocker of level " << name << " crowds a Kill object";
                }
            }
        }
    }
    // Three quarters, written in whole numbers. With two levels in each of the nine chains, 18
    // levels need 14 with a Save object: 14 * 4 = 56 reaches 54, while 13 * 4 = 52 does not.
    EXPECT_GE(earlyWithSaves * 4, early * 3) << "most early levels should show a Save object";

    int saves = 0, close = 0;
    // Index 49 is chain 50, from which the rest of the order counts as late.
    for (size_t c = 49; c < all.size(); ++c) {
        for (const std::string& name : all[c]) {
            const Level& l = level(name);
            for (const Row& r : l.rows) {
                if (!r.save()) continue;
                ++saves;
                close += nearestKill(l, r) < 1.3f ? 1 : 0;
            }
        }
    }
    // Five Save objects for each of two levels per chain. It is an average, so one sparse level
    // may be made up for by another.
    EXPECT_GE(saves, 5 * 2 * static_cast<int>(all.size() - 49))
        << "late levels average at least five Save objects";
    // At least 80 percent of the late Save objects must have a Kill object nearer than 1.3.
    EXPECT_GE(close * 10, saves * 8) << "late Save objects should stand among the Kill objects";
}

TEST(DifficultyCurve, LevelsGrowDenserAlongTheOrder) {
    const auto all = chains();
    const size_t quarter = all.size() / 4;
    double previous = 0;
    for (size_t q = 0; q < 4; ++q) {
        // The last quarter also takes the remainder of the division: 103 chains would split into
        // 25, 25, 25 and 28.
        const double mean = meanKills(
            {all.begin() + q * quarter, q == 3 ? all.end() : all.begin() + (q + 1) * quarter});
        EXPECT_GT(mean, previous) << "quarter " << q + 1 << " of the order";
        previous = mean;
    }
    const double first = meanKills({all.begin(), all.begin() + 5});
    const double last = meanKills({all.end() - 20, all.end()});
    EXPECT_GE(last, 35.0);
    // The absolute floor above and this ratio guard different things: a hard ending, and a clear
    // climb from the first five chains to the last twenty.
    EXPECT_GE(last, 3.0 * first);
}

TEST(DifficultyCurve, AChainsTwoLevelsDiffer) {
    // Character: which shapes and kinds a level is made of, and how many.
    const auto signature = [](const Level& l) {
        std::map<std::string, int> counts;
        for (const Row& r : l.rows) ++counts[std::string(1, r.shape) + r.kind];
        return counts;
    };
    for (const auto& chain : chains()) {
        // Asserted first because the next check indexes both entries.
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_NE(signature(level(chain[0])), signature(level(chain[1])))
            << chain[0] << "," << chain[1];
    }
}

TEST(DifficultyCurve, BonusLevelsAreDenseAndDoNotThinOut) {
    for (int n = 1; n <= 19; ++n) {
        const Level& l = level("b" + std::to_string(n));
        EXPECT_GE(l.rows.size(), 45u) << "b" << n;
        if (n > 1) {
            // Allows a dip of two from one bonus level to the next: after 40 Kill objects, 38
            // passes and 37 fails.
            EXPECT_GE(l.count(&Row::kill) + 2, level("b" + std::to_string(n - 1)).count(&Row::kill))
                << "b" << n;
        }
    }
}

}  // namespace
