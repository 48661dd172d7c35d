/*
 * Turns a seed into a repeatable stream of 64-bit values and derives floats and integers from it,
 * using fixed integer arithmetic.
 */
#include "tools/levelgen/rng.h"

namespace levelgen {

Rng Rng::forLevel(uint64_t seed, std::string_view name) {
    uint64_t hash = 1469598103934665603ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    Rng mixer(seed ^ hash);
    return Rng(mixer.next());
}

uint64_t Rng::next() {
    // splitmix64
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform(float low, float high) {
    // The top 53 bits fill a double exactly, so unit stays below 1.
    const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
    return static_cast<float>(low + (high - low) * unit);
}

int Rng::between(int low, int high) {
    // An empty or single-value range returns without a draw, leaving the stream where it was.
    if (high <= low) return low;
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    return low + static_cast<int>(next() % span);
}

}  // namespace levelgen
