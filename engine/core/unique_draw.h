#pragma once
/// Random numbers from [0, count) without repeats, each draw O(1) in time and memory whatever
/// the count: a Fisher-Yates shuffle done lazily, keeping only the positions it has moved.
/// Draws come from engine::Random, so a seed repeats them.
#include <optional>
#include <unordered_map>

namespace engine {

class UniqueDraw {
public:
    explicit UniqueDraw(int count = 0) : _count(count > 0 ? count : 0) {}

    /// A number not drawn before; nullopt once all `count` have been drawn.
    std::optional<int> next();
    int count() const { return _count; }
    int remaining() const { return _count - _drawn; }

private:
    int at(int position) const;

    int _count;
    int _drawn = 0;
    std::unordered_map<int, int> _moved;  ///< position -> number, where they differ
};

}  // namespace engine
