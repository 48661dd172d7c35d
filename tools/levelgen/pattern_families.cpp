/*
 * Ties each pattern family to its printed name, its build function and a description, and finds an
 * entry by its Family value. The level generator builds through the entry it gets, and the list
 * mode prints its name. A new family needs a row in the table before any level can use it.
 */
#include "tools/levelgen/pattern_families.h"

#include <stdexcept>

namespace levelgen {

const std::vector<FamilyInfo>& allFamilies() {
    // Built once, on the first call, and kept until the program ends, so references handed out
    // from it stay valid.
    static const std::vector<FamilyInfo> families = {
        {Family::letters, "letters", buildLetters,
         "a letter or a two-letter word drawn in cubes, spheres or cylinders"},
        {Family::picture, "picture", buildPicture,
         "a pixel picture from the picture book (heart, star, invader...)"},
        {Family::rings, "rings", buildRings,
         "concentric rings of spheres, one set or two, maybe round a Save"},
        {Family::spiral, "spiral", buildSpiral,
         "one or two arms of spheres winding out from the middle"},
        {Family::pyramid, "pyramid", buildPyramid,
         "stepped square pyramids of cylinders rising to the middle"},
        {Family::stacks, "stacks", buildStacks,
         "bundles of three or seven tall thin cylinders that topple"},
        {Family::walls, "walls", buildWalls,
         "rows of obstacle posts with openings, Kill objects in the lanes"},
        {Family::maze, "maze", buildMaze,
         "a serpentine, a divider or a forest of posts to steer through"},
        {Family::field, "field", buildField,
         "Kill objects scattered over an open field, diamond, oval, cross or islands"},
        {Family::mixed, "mixed", buildMixed,
         "two or three of the formations above, one behind the other"},
        {Family::props, "props", buildProps,
         "composite props and small shapes, later with prop statues to avoid"},
        {Family::bonusField, "bonus-field", buildBonusField,
         "bonus: lines of coins in a dense field"},
        {Family::bonusRings, "bonus-rings", buildBonusRings,
         "bonus: rings of coins between rings of spheres"},
        {Family::bonusSpiral, "bonus-spiral", buildBonusSpiral,
         "bonus: a spiral trail of coins in a dense field"},
    };
    return families;
}

const FamilyInfo& familyInfo(Family family) {
    // Matches on the field and not on position, so rows may stand in any order.
    for (const FamilyInfo& info : allFamilies()) {
        if (info.family == family) return info;
    }
    // generateLevels does not catch this type, so it ends the whole run instead of counting as one
    // refused level.
    throw std::logic_error("a pattern family is missing from the family table");
}

}  // namespace levelgen
