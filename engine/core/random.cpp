/*
 * Draws from one shared generator, so the order of calls decides which value a caller gets.
 */
#include "engine/core/random.h"

namespace engine {

std::mt19937_64& Random::generator() {
    // The fixed seed makes runs repeat even when seed is not called.
    static std::mt19937_64 g(12345);
    return g;
}

void Random::seed(std::uint64_t s) {
    generator().seed(s);
}

float Random::range(float a, float b) {
    if (b < a) std::swap(a, b);
    // 24 random bits over [0, 2^24] inclusive make both ends reachable.
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    const float t = static_cast<float>(d(generator())) / static_cast<float>(1u << 24);
    return a + (b - a) * t;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // The distribution includes both ends, hence b - 1: range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(generator());
}

}  // namespace engine
