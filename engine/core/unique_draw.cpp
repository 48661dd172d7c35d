#include "engine/core/unique_draw.h"

#include "engine/core/random.h"

namespace engine {

int UniqueDraw::at(int position) const {
    const auto it = _moved.find(position);
    return it == _moved.end() ? position : it->second;
}

std::optional<int> UniqueDraw::next() {
    if (_drawn >= _count) return std::nullopt;
    // Positions below _drawn hold the numbers drawn so far; swap a random one of the rest in.
    const int pick = Random::range(_drawn, _count);
    const int number = at(pick);
    if (pick != _drawn) _moved[pick] = at(_drawn);
    _moved.erase(_drawn);
    ++_drawn;
    return number;
}

}  // namespace engine
