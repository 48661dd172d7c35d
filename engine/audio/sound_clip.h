#pragma once
/// A sound ready to play: mono float samples in [-1, 1] at their own rate. Immutable once handed
/// to the mixer, and it must outlive every mixer that plays it (the game keeps its clips for the
/// life of the process).
#include <string>
#include <vector>

namespace engine {

struct SoundClip {
    std::string name;
    int sampleRate = 48000;
    std::vector<float> samples;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};

}  // namespace engine
