#pragma once
/// Uniform random numbers from one seeded generator, so that a seed makes a run repeatable.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void seed(std::uint64_t seed);
    /// Uniform float in [a, b], both ends included.
    static float range(float a, float b);
    /// Uniform int in [a, b), b excluded; a when b <= a.
    static int range(int a, int b);
    /// Uniform float in [0, 1].
    static float value() { return range(0.0f, 1.0f); }
    static std::mt19937_64& generator();
};

}  // namespace engine
