#pragma once
/// The objects of one level while a pattern family lays them out, with the helpers every family
/// shares: making an object that stands on the platform, and placing one only where it fits.
#include <string>
#include <vector>

#include "tools/levelgen/level_object.h"

namespace levelgen {

/// A part of the playable rectangle, in level coordinates.
struct Region {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;

    float width() const { return maxX - minX; }
    float length() const { return maxZ - minZ; }
    float centreX() const { return 0.5f * (minX + maxX); }
    float centreZ() const { return 0.5f * (minZ + maxZ); }
    bool holds(float x, float z, float radius) const {
        return x - radius >= minX && x + radius <= maxX && z - radius >= minZ && z + radius <= maxZ;
    }
    /// The whole playable rectangle of a platform.
    static Region playable();
};

/// An object of the given shape and kind standing on the platform at (x, z). For cubes,
/// spheres and pyramids `size` is the edge or diameter; cylinders take `height` as their own.
LevelObject makeObject(char shape, float size, float x, float z, float angle,
                       const std::string& kind, float height = 0.0f);

class Layout {
public:
    /// Room left between footprints by the helpers that place objects only where they fit.
    static constexpr float defaultGap = 0.03f;

    explicit Layout(std::string pattern = "") : _pattern(std::move(pattern)) {}

    /// What the family made, as refusals and listings name it: "letters \"GO\"".
    const std::string& pattern() const { return _pattern; }
    void setPattern(std::string pattern) { _pattern = std::move(pattern); }

    /// Places an object as it is; a pattern that puts it somewhere bad is refused later by the
    /// checker, which is how a designer learns that the pattern is wrong.
    void place(const LevelObject& object) { _objects.push_back(object); }
    /// Whether the object lies inside the region and `gap` clear of every object placed so far.
    bool fits(const LevelObject& object, const Region& region, float gap = defaultGap) const;
    /// Places the object only where it fits; false leaves the layout as it was.
    bool tryPlace(const LevelObject& object, const Region& region, float gap = defaultGap);

    const std::vector<LevelObject>& objects() const { return _objects; }
    int kills() const;
    int saves() const;
    int avoided() const;

private:
    std::string _pattern;
    std::vector<LevelObject> _objects;
};

}  // namespace levelgen
