/*
 * Tests a level against the placing rules and returns the faults as problems sorted by row, rather
 * than stopping at the first. check() first looks at each object alone and against the earlier
 * ones, then at the level's totals, and for normal levels it finally floods a HoleReach grid to
 * see whether each Kill object can be taken. checkText() puts the parser in front of this and
 * merges both sets of problems.
 */
#include "tools/levelgen/level_checker.h"

#include <algorithm>
#include <cmath>

#include "game/core/level_space.h"
#include "tools/levelgen/hole_reach.h"

namespace levelgen {
namespace {

std::string number(float value) {
    return LevelText::formatNumber(value);
}

}  // namespace

// Goes by the form of the name alone: "b7" is bonus, while "b", "b7x" and "12" are normal. Whether
// such a level exists is not asked.
LevelKind LevelChecker::kindOfName(const std::string& name) {
    const bool bonus =
        name.size() > 1 && name[0] == 'b' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
    return bonus ? LevelKind::bonus : LevelKind::normal;
}

std::string LevelChecker::describe(const LevelObject& object) {
    return std::string(kindName(object.kind)) + " " + shapeName(object.shape) + " at " +
           number(object.position.x) + "@" + number(object.position.y) + "@" +
           number(object.position.z);
}

std::vector<Problem> LevelChecker::check(const std::vector<LevelObject>& objects, LevelKind kind,
                                         const std::vector<int>& rows) {
    std::vector<Problem> problems;
    // Without a matching entry in rows, the object's place in the list counts from 1, so index 4
    // is reported as row 5.
    const auto rowOf = [&](size_t i) {
        return i < rows.size() ? rows[i] : static_cast<int>(i) + 1;
    };
    const auto report = [&](size_t i, const std::string& what) {
        problems.push_back({rowOf(i), describe(objects[i]) + ": " + what});
    };
    const float eps = LevelRules::tolerance;

    size_t kills = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const LevelObject& o = objects[i];
        if (o.isKill()) ++kills;
        if (o.shape != 'X') {
            const float smallest = std::min({o.scale.x, o.scale.y, o.scale.z});
            const float largest = std::max({o.scale.x, o.scale.y, o.scale.z});
            if (smallest <= 0.0f || largest > LevelRules::maxScale) {
                report(i, "scale must lie in (0, " + number(LevelRules::maxScale) + "]");
                // The remaining tests for this object build on its scale, so they are skipped. It
                // has already been counted if it is a Kill object, and later objects are still
                // compared with it.
                continue;
            }
        }
        if (std::fabs(o.position.y - o.standingY()) > eps) {
            report(i, "does not stand on the platform (y should be " + number(o.standingY()) + ")");
        }
        const float r = o.footprintRadius();
        if (std::fabs(o.position.x) + r > level_space::playableHalfWidth + eps ||
            o.position.z - r < level_space::playableMinZ - eps ||
            o.position.z + r > level_space::playableMaxZ + eps) {
            report(i, "reaches outside the playable rectangle (|x| <= " +
                          number(level_space::playableHalfWidth) + ", " +
                          number(level_space::playableMinZ) +
                          " <= z <= " + number(level_space::playableMaxZ) + ")");
        }
        // Looking only at earlier objects reports each overlapping pair once, under the later row.
        for (size_t j = 0; j < i; ++j) {
            const LevelObject& other = objects[j];
            const float apart =
                std::hypot(o.position.x - other.position.x, o.position.z - other.position.z);
            // The tolerance favours the level: two footprints of radius 0.25 with centres 0.5
            // apart merely touch and pass.
            if (apart + eps < r + other.footprintRadius()) {
                report(i,
                       "overlaps row " + std::to_string(rowOf(j)) + " (" + describe(other) + ")");
            }
        }
        // The prop keeps the scene's own size, which the scene makes to fit the hole.
        if (o.isKill() && o.shape != 'X' && o.across() > LevelRules::maxKillAcross + eps) {
            report(i, "is " + number(o.across()) +
                          " units across; a Kill object must fit the hole (at most " +
                          number(LevelRules::maxKillAcross) + ")");
        }
        if (o.isKill() && o.shape != 'X' && o.scale.y > LevelRules::maxKillHeight + eps) {
            report(i, "is taller than " + number(LevelRules::maxKillHeight) + " units");
        }
        if (kind == LevelKind::normal && o.isCoin()) {
            report(i, "coins only pay in bonus levels");
        }
        if (kind == LevelKind::bonus && o.isAvoided()) {
            report(i, "a bonus level takes in everything, and swallowing this kind ends the bonus");
        }
    }
    // Row 0 stands for the level as a whole, and the sort below puts such problems ahead of those
    // tied to an object.
    if (kills == 0) problems.push_back({0, "holds no Kill object, so it can never be cleared"});
    if (objects.size() > LevelRules::maxObjects) {
        problems.push_back({0, "holds " + std::to_string(objects.size()) + " objects, more than " +
                                   std::to_string(LevelRules::maxObjects)});
    }

    // Bonus levels skip the reach test, since any object the hole would have to avoid there has
    // already been reported above.
    if (kind == LevelKind::normal) {
        HoleReach reach;
        for (const LevelObject& o : objects) {
            // Every footprint to avoid must be on the grid before the flood, wherever its row
            // stands in the level.
            if (o.isAvoided()) reach.block(o.position.x, o.position.z, o.footprintRadius());
        }
        if (!reach.startFree()) {
            for (size_t i = 0; i < objects.size(); ++i) {
                if (!objects[i].isAvoided()) continue;
                // A fresh grid for each object shows which ones cover the start by themselves. The
                // start is one cell, blocked only if some single footprint covers it, so at least
                // one object is named. Kill objects are not tested in this case, because with
                // nothing reached each of them would be reported too.
                HoleReach alone;
                alone.block(objects[i].position.x, objects[i].position.z,
                            objects[i].footprintRadius());
                if (!alone.startFree()) report(i, "stands where the hole waits at the start");
            }
        } else {
            reach.flood();
            for (size_t i = 0; i < objects.size(); ++i) {
                const LevelObject& o = objects[i];
                // Both kinds of footprint go in at their own size here, without the layoutSlack
                // that layout tools add, so a level laid out with it keeps a little room to spare.
                if (o.isKill() &&
                    !reach.canSwallow(o.position.x, o.position.z, o.footprintRadius())) {
                    report(i,
                           "cannot be reached by the hole without taking in a Save object or "
                           "obstacle");
                }
            }
        }
    }
    // The reach problems were added after the others, so sorting brings them back to their rows.
    // Being stable, it keeps problems of one row in the order they were found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.row < b.row; });
    return problems;
}

std::vector<Problem> LevelChecker::checkText(const std::string& text, LevelKind kind) {
    ParsedLevel parsed = LevelText::parse(text);
    // The rows that did parse are checked too, so that one pass names every fault.
    std::vector<Problem> problems = parsed.problems;
    // Passing parsed.rows keeps the reported rows those of the text, even when rows that failed to
    // parse left gaps. If no row parsed, the list is empty and the missing Kill object is reported
    // as well.
    for (Problem& problem : check(parsed.objects, kind, parsed.rows)) {
        problems.push_back(std::move(problem));
    }
    // Both lists are joined end to end, so a second sort is needed to mix them by row; within a
    // row, parse problems come first.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.row < b.row; });
    return problems;
}

}  // namespace levelgen
