#pragma once
/// Where the hole can travel without taking in anything it must leave standing. The hole's
/// centre moves within the platform less its radius; a place is free when the hole's mouth,
/// widened by a safety margin, stays clear of every blocked footprint. Places are sampled on a
/// grid and joined to their four neighbours, so a passage counts only if the hole fits through.
#include <cstdint>
#include <vector>

namespace levelgen {

class HoleReach {
public:
    static constexpr float gridStep = 0.1f;
    /// Room kept between the hole's mouth and a Save object: the detector that releases objects
    /// reaches a little past the visible rim, and a finger does not steer exactly.
    static constexpr float safetyMargin = 0.12f;
    /// However large a Kill object is, the hole must get this close to its centre to take it.
    static constexpr float minimumReach = 0.15f;
    /// Tools laying out a level test with footprints this much larger than the checker does, so
    /// that rounding positions to the file's three decimals cannot tip a borderline case.
    static constexpr float layoutSlack = 0.01f;

    HoleReach();

    /// Marks a footprint (centre and radius, level coordinates) the hole must keep away from.
    void block(float x, float z, float radius);
    /// Finds every place the hole can get to from where it waits at the start.
    void flood();

    bool startFree() const;
    /// After flood(): whether the hole can come near enough to the centre of a Kill footprint
    /// to swallow it.
    bool canSwallow(float x, float z, float radius) const;

private:
    int index(int column, int row) const { return row * _columns + column; }
    float columnX(int column) const { return -_maxX + column * gridStep; }
    float rowZ(int row) const { return -_maxZ + row * gridStep; }

    float _maxX;
    float _maxZ;
    int _columns;
    int _rows;
    int _startColumn;
    int _startRow;
    std::vector<uint8_t> _blocked;
    std::vector<uint8_t> _reached;
};

}  // namespace levelgen
