#pragma once
/// Measurements of mono samples, for checking what the mixer made (the sounds tool, tests):
/// levels, where a sound starts, and its pitch and brightness from a spectrum.
#include <span>
#include <vector>

namespace engine {

class SignalStats {
public:
    static float peak(std::span<const float> s);
    static float rms(std::span<const float> s);
    /// The loudest RMS over windows of `window` samples (how loud a sound feels at its height).
    static float loudestRms(std::span<const float> s, std::size_t window);
    /// Index of the first sample whose magnitude reaches `threshold`; s.size() when none does.
    static std::size_t firstAbove(std::span<const float> s, float threshold, std::size_t from = 0);
    /// Zero crossings per second / 2: the frequency of a sound with one strong partial.
    static double zeroCrossingHz(std::span<const float> s, int rate);
    /// Magnitudes of a Hann-windowed FFT of the first `size` samples (a power of two), size/2 bins.
    static std::vector<float> spectrum(std::span<const float> s, std::size_t size);
    /// The strongest frequency, Hz.
    static double dominantHz(std::span<const float> s, int rate, std::size_t size = 4096);
    /// The spectrum's centre of mass, Hz: higher means brighter (harsher, past a few kHz).
    static double centroidHz(std::span<const float> s, int rate, std::size_t size = 4096);
    static double decibels(float level);
};

}  // namespace engine
