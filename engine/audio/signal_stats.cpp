/*
 * Measures a span of samples, either directly (peak, RMS, onset, zero crossings) or through its
 * spectrum. dominantHz() and centroidHz() both take the magnitudes from spectrum(), which windows
 * the input and runs the in-place fft(), and convert bin numbers to Hz with rate / size. No state
 * is kept between calls.
 */
#include "engine/audio/signal_stats.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace engine {
namespace {

constexpr double kPi = 3.141592653589793;

// Radix-2 and in place, so the length must be a power of two. The result is not scaled by the
// length.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order: j is i with its bits mirrored, so for 8 values 1 swaps
    // with 4 and 3 with 6. The test i < j swaps each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into ones of length len, doubling until the whole is
    // covered; wk steps around the unit circle.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

}  // namespace

float SignalStats::peak(std::span<const float> s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

float SignalStats::rms(std::span<const float> s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return float(std::sqrt(sum / double(s.size())));
}

float SignalStats::loudestRms(std::span<const float> s, std::size_t window) {
    float top = 0;
    // Windows overlap by half, so a burst across one boundary falls inside the next window. Those
    // at the end are shorter and averaged over their own length.
    for (std::size_t at = 0; at < s.size(); at += window / 2)
        top = std::max(top, rms(s.subspan(at, std::min(window, s.size() - at))));
    return top;
}

std::size_t SignalStats::firstAbove(std::span<const float> s, float threshold, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
        if (std::fabs(s[i]) >= threshold) return i;
    return s.size();
}

double SignalStats::zeroCrossingHz(std::span<const float> s, int rate) {
    if (s.size() < 2) return 0;
    int crossings = 0;
    // Zero counts as positive, so touching it from above is no crossing.
    for (std::size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings * 0.5 * rate / double(s.size() - 1);
}

std::vector<float> SignalStats::spectrum(std::span<const float> s, std::size_t size) {
    std::vector<std::complex<double>> a(size);
    // Shorter input leaves the rest at zero, and the window still spans the full size.
    for (std::size_t i = 0; i < size && i < s.size(); ++i)
        a[i] = s[i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(size - 1)));
    fft(a);
    std::vector<float> m(size / 2);
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = float(std::abs(a[i]));
    return m;
}

double SignalStats::dominantHz(std::span<const float> s, int rate, std::size_t size) {
    const auto m = spectrum(s, size);
    // Bin 0, the constant offset, is left out, which also makes m[k - 1] valid.
    const std::size_t k = std::size_t(std::max_element(m.begin() + 1, m.end()) - m.begin());
    double offset = 0;
    if (k + 1 < m.size()) {
        // The peak between bins, from a parabola through the three around it.
        const double a = m[k - 1], b = m[k], c = m[k + 1];
        // Magnitudes 2, 4, 3 give d = -3 and an offset of 1/6 bin towards the larger neighbour. At
        // 48000 Hz and size 4096 a bin is about 11.7 Hz wide.
        if (const double d = a - 2 * b + c; d != 0) offset = 0.5 * (a - c) / d;
    }
    return (double(k) + offset) * rate / double(size);
}

double SignalStats::centroidHz(std::span<const float> s, int rate, std::size_t size) {
    const auto m = spectrum(s, size);
    double weighted = 0, total = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        weighted += double(i) * m[i];
        total += m[i];
    }
    return total > 0 ? weighted / total * rate / double(size) : 0;
}

double SignalStats::decibels(float level) {
    // Full scale is 0 dB and 0.5 about -6; silence, whose logarithm has no finite value, reads as
    // -200.
    return level > 0 ? 20 * std::log10(level) : -200;
}

}  // namespace engine
