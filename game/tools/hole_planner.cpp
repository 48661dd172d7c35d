#include "game/tools/hole_planner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// When nothing is reachable with the usual clearance (a loose Kill object rolled up to a Save
// one), the rim may come this close; the gravity detector sits a little inside the rim.
constexpr float kTightMargin = 0.008f;
// A goal near the object's centre drops it straight in; one at the rim drags it round first.
constexpr float kCentreWeight = 0.5f;
// An object stuck in the shaft drops once the hole's centre comes nearer it: as near as the Save
// objects allow, and only if that gains this much (metres).
constexpr float kStuckWeight = 4.0f;
constexpr float kStuckGain = 0.015f;
// The object aimed at so far stays the aim unless another is this much nearer.
constexpr float kKeepFactor = 0.8f;

}  // namespace

Velmora_HolePlanner::Velmora_HolePlanner() : Velmora_HolePlanner(Settings{}) {}

int Velmora_HolePlanner::cellAt(engine::Vec2 p) const {
    const engine::Vec2 g = (p - _origin) / _settings.cell;
    const int i = std::clamp(int(std::lround(g.x)), 0, _columns - 1);
    const int j = std::clamp(int(std::lround(g.y)), 0, _rows - 1);
    return j * _columns + i;
}

engine::Vec2 Velmora_HolePlanner::centreOf(int cell) const {
    return _origin + engine::Vec2(float(cell % _columns), float(cell / _columns)) * _settings.cell;
}

void Velmora_HolePlanner::buildGrid(const Velmora_PlatformView& view, float margin, Grid& grid) {
    // Save objects stand still (nothing moves them unless the hole lets them go): the grid of a
    // platform is built once, and again only when the Save objects or the limits change.
    std::vector<float> key = {view.limitMin.x, view.limitMin.y, view.limitMax.x,
                              view.limitMax.y, view.holeRadius, margin};
    for (const Velmora_Footprint& s : view.saves)
        for (const auto& part : s.parts())
            key.insert(key.end(), {part.centre.x, part.centre.y, part.radius, part.halfSize.x,
                                   part.halfSize.y, part.angle});
    _origin = view.limitMin;
    const engine::Vec2 span = glm::max(view.limitMax - view.limitMin, engine::Vec2(0));
    _columns = int(std::floor(span.x / _settings.cell)) + 1;
    _rows = int(std::floor(span.y / _settings.cell)) + 1;
    _free = &grid.free;
    if (key == grid.key) return;
    grid.key = std::move(key);
    grid.free.assign(std::size_t(_columns) * _rows, 0);
    for (int c = 0; c < int(grid.free.size()); ++c)
        grid.free[c] = view.clearance(centreOf(c)) >= margin;
}

Velmora_HolePlanner::Goal Velmora_HolePlanner::search(int start, bool keeping) {
    _distance.assign(_free->size(), kInfinity);
    _parent.assign(_free->size(), -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    _distance[start] = 0;
    open.push({0, start});
    const float straight = _settings.cell, diagonal = _settings.cell * std::sqrt(2.0f);
    Goal best;
    while (!open.empty()) {
        const auto [d, c] = open.top();
        open.pop();
        if (d > _distance[c]) continue;
        // Distances are final once taken from the queue, so goals are weighed here.
        for (const bool current : {false, true}) {
            const GoalCell& g = (current ? _currentGoals : _otherGoals)[c];
            if (g.kill < 0) continue;
            const float score = (d + g.offset) * (current ? kKeepFactor : 1.0f);
            if (best.cell < 0 || score < best.score) best = {c, score, g.kill};
        }
        // Everything still queued is at least this far: no goal there can do better.
        if (best.cell >= 0 && d * (keeping ? kKeepFactor : 1.0f) >= best.score) break;
        const int i = c % _columns, j = c / _columns;
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                if (!di && !dj) continue;
                const int ni = i + di, nj = j + dj;
                if (ni < 0 || nj < 0 || ni >= _columns || nj >= _rows) continue;
                const int n = nj * _columns + ni;
                if (!(*_free)[n]) continue;
                // No corner cutting: a diagonal step needs both straight neighbours free.
                if (di && dj && (!(*_free)[j * _columns + ni] || !(*_free)[nj * _columns + i]))
                    continue;
                const float nd = d + (di && dj ? diagonal : straight);
                if (nd < _distance[n]) {
                    _distance[n] = nd;
                    _parent[n] = c;
                    open.push({nd, n});
                }
            }
    }
    return best;
}

std::optional<float> Velmora_HolePlanner::reachFor(const Velmora_PlatformView::Target& kill,
                                                   float radius) const {
    // Released: it drops unless it sticks in the shaft; then only coming nearer its centre helps.
    if (kill.released)
        return kill.releasedFor < _settings.linger ? std::nullopt : std::optional(radius);
    // Below the surface nothing holds it up any more: it falls on its own.
    if (kill.sunk || radius <= _settings.bite) return std::nullopt;
    return radius - _settings.bite;
}

void Velmora_HolePlanner::markGoals(const Velmora_PlatformView& view, int index, bool current) {
    const Velmora_PlatformView::Target& kill = view.kills[index];
    const auto reach = reachFor(kill, view.holeRadius);
    if (!reach) return;
    const float weight = kill.released ? kStuckWeight : kCentreWeight;
    // A stuck object is worth going to only where the hole gets clearly nearer its centre.
    const float stuckLimit =
        std::max(_settings.centreReach, glm::length(view.hole - kill.centre) - kStuckGain);
    std::vector<GoalCell>& goals = current ? _currentGoals : _otherGoals;
    const float span = kill.footprint.reach(kill.centre) + view.holeRadius;
    const int lo = cellAt(kill.centre - engine::Vec2(span)),
              hi = cellAt(kill.centre + engine::Vec2(span));
    for (int j = lo / _columns; j <= hi / _columns; ++j)
        for (int i = lo % _columns; i <= hi % _columns; ++i) {
            const int c = j * _columns + i;
            if (!(*_free)[c]) continue;
            const engine::Vec2 p = centreOf(c);
            const float off = glm::length(p - kill.centre);
            if (kill.released ? off > std::min(*reach, stuckLimit)
                              : kill.footprint.distanceTo(p) > *reach)
                continue;
            if (goals[c].kill < 0 || weight * off < goals[c].offset)
                goals[c] = {index, weight * off};
        }
}

int Velmora_HolePlanner::nearestFree(engine::Vec2 p) const {
    int best = -1;
    float bestDistance = kInfinity;
    for (int c = 0; c < int(_free->size()); ++c) {
        if (!(*_free)[c]) continue;
        const float d = glm::length(centreOf(c) - p);
        if (d < bestDistance) bestDistance = d, best = c;
    }
    return best;
}

bool Velmora_HolePlanner::strokeClear(const Velmora_PlatformView& view, engine::Vec2 a,
                                      engine::Vec2 b, float clearance) {
    const float length = glm::length(b - a);
    const int steps = std::max(1, int(std::ceil(length / 0.005f)));
    for (int s = 0; s <= steps; ++s)
        if (view.clearance(a + (b - a) * (float(s) / steps)) < clearance) return false;
    return true;
}

std::vector<engine::Vec2> Velmora_HolePlanner::taut(const Velmora_PlatformView& view, int goal,
                                                    float margin) const {
    std::vector<engine::Vec2> cells;
    for (int c = goal; _parent[c] >= 0; c = _parent[c]) cells.push_back(centreOf(c));
    std::reverse(cells.begin(), cells.end());
    if (cells.empty()) return {centreOf(goal)};
    // Strokes between cells keep half the margin: the grid already kept the whole of it at every
    // cell, and the straightened stroke may shave a corner of the cells it crosses.
    const float keep = margin * 0.5f;
    std::vector<engine::Vec2> out;
    engine::Vec2 anchor = view.hole;
    std::size_t i = 0;
    while (i < cells.size()) {
        std::size_t j = i;
        while (j + 1 < cells.size() && strokeClear(view, anchor, cells[j + 1], keep)) ++j;
        out.push_back(cells[j]);
        anchor = cells[j];
        i = j + 1;
    }
    return out;
}

Velmora_HolePlanner::Plan Velmora_HolePlanner::plan(const Velmora_PlatformView& view,
                                                    std::uint64_t current,
                                                    const std::vector<std::uint64_t>& skipped) {
    for (int g = 0; g < 2; ++g) {
        const float margin = g == 0 ? _settings.margin : kTightMargin;
        buildGrid(view, margin, _grids[g]);
        const int start = cellAt(view.hole);
        if (!(*_free)[start]) {
            // Too close to a Save object already: first straight out to the nearest clear place.
            const int out = nearestFree(view.hole);
            if (out < 0) continue;
            return {0, {centreOf(out)}};
        }
        _otherGoals.assign(_free->size(), {});
        _currentGoals.assign(_free->size(), {});
        bool keeping = false;
        for (int k = 0; k < int(view.kills.size()); ++k) {
            const auto& kill = view.kills[k];
            if (std::find(skipped.begin(), skipped.end(), kill.id) != skipped.end()) continue;
            const bool aimed = kill.id == current;
            keeping = keeping || aimed;
            markGoals(view, k, aimed);
        }
        const Goal best = search(start, keeping);
        const std::uint64_t target = best.cell >= 0 ? view.kills[best.kill].id : 0;
        if (best.cell >= 0) return {target, taut(view, best.cell, margin)};
    }
    return {};
}
