#pragma once
/// A small random source whose sequence is fixed by its seed on every compiler and library:
/// the standard distributions are not, and the shipped levels must regenerate byte for byte.
#include <cstdint>
#include <string_view>
#include <vector>

namespace levelgen {

class Rng {
public:
    explicit Rng(uint64_t seed) : _state(seed) {}
    /// One stream per level, so that regenerating a single level gives the same file as
    /// regenerating them all.
    static Rng forLevel(uint64_t seed, std::string_view name);

    uint64_t next();
    /// Uniform in [low, high).
    float uniform(float low, float high);
    /// Uniform in [low, high], both ends included.
    int between(int low, int high);
    bool chance(float probability) { return uniform(0.0f, 1.0f) < probability; }

    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

private:
    uint64_t _state;
};

}  // namespace levelgen
