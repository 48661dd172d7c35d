/*
 * Works on a grid of possible hole centres, with one byte array for blocked cells and one for
 * reached cells. block() marks the cells around each footprint, flood() spreads from the start
 * cell through the unmarked ones, and canSwallow() looks for a reached cell near a target. The
 * calls must come in that order, because a footprint blocked after flood() changes no answer until
 * flood() runs again.
 */
#include "tools/levelgen/hole_reach.h"

#include <algorithm>
#include <cmath>

#include "game/core/level_space.h"

namespace levelgen {

// Members initialise in the order the header declares them, so the extents must stay ahead of the
// counts, and the counts ahead of the arrays. An extent of 1.04 gives floor(20.8) + 1 = 21
// columns, from -1.04 to 0.96.
HoleReach::HoleReach()
    : _maxX(level_space::halfWidth - level_space::holeRadius),
      _maxZ(level_space::halfLength - level_space::holeRadius),
      _columns(static_cast<int>(std::floor(2.0f * _maxX / gridStep)) + 1),
      _rows(static_cast<int>(std::floor(2.0f * _maxZ / gridStep)) + 1),
      _startColumn(static_cast<int>(std::lround(_maxX / gridStep))),
      _startRow(static_cast<int>(std::lround((level_space::holeStartZ + _maxZ) / gridStep))),
      _blocked(static_cast<size_t>(_columns * _rows), 0),
      _reached(static_cast<size_t>(_columns * _rows), 0) {}

void HoleReach::block(float x, float z, float radius) {
    const float keepOut = level_space::holeRadius + radius + safetyMargin;
    const int firstColumn =
        std::max(0, static_cast<int>(std::floor((x - keepOut + _maxX) / gridStep)));
    const int lastColumn =
        std::min(_columns - 1, static_cast<int>(std::ceil((x + keepOut + _maxX) / gridStep)));
    const int firstRow =
        std::max(0, static_cast<int>(std::floor((z - keepOut + _maxZ) / gridStep)));
    const int lastRow =
        std::min(_rows - 1, static_cast<int>(std::ceil((z + keepOut + _maxZ) / gridStep)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // The box only narrows the search; this test makes the blocked area round. A cell
            // exactly at keepOut stays free.
            if (std::hypot(columnX(column) - x, rowZ(row) - z) < keepOut) {
                _blocked[index(column, row)] = 1;
            }
        }
    }
}

bool HoleReach::startFree() const {
    return !_blocked[index(_startColumn, _startRow)];
}

void HoleReach::flood() {
    std::fill(_reached.begin(), _reached.end(), 0);
    // A blocked start leaves nothing reached, so canSwallow() then answers false for every target.
    if (!startFree()) return;
    std::vector<int> open{index(_startColumn, _startRow)};
    _reached[open.front()] = 1;
    while (!open.empty()) {
        const int cell = open.back();
        open.pop_back();
        const int column = cell % _columns;
        const int row = cell / _columns;
        const int neighbours[4][2] = {
            {column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
        for (const auto& [c, r] : neighbours) {
            if (c < 0 || r < 0 || c >= _columns || r >= _rows) continue;
            const int next = index(c, r);
            if (_blocked[next] || _reached[next]) continue;
            // Marked when pushed rather than when popped, so no cell enters the stack twice.
            _reached[next] = 1;
            open.push_back(next);
        }
    }
}

bool HoleReach::canSwallow(float x, float z, float radius) const {
    // Smaller objects can be taken from farther off: with a hole radius of 0.6, an object of
    // radius 0.2 allows 0.4, while one of radius 0.5 gets the minimum 0.15 instead of 0.1.
    const float reach = std::max(minimumReach, level_space::holeRadius - radius);
    const int firstColumn =
        std::max(0, static_cast<int>(std::floor((x - reach + _maxX) / gridStep)));
    const int lastColumn =
        std::min(_columns - 1, static_cast<int>(std::ceil((x + reach + _maxX) / gridStep)));
    const int firstRow = std::max(0, static_cast<int>(std::floor((z - reach + _maxZ) / gridStep)));
    const int lastRow =
        std::min(_rows - 1, static_cast<int>(std::ceil((z + reach + _maxZ) / gridStep)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (_reached[index(column, row)] &&
                std::hypot(columnX(column) - x, rowZ(row) - z) <= reach) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace levelgen
