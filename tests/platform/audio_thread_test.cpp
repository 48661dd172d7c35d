// The mixer between two real threads (run under ThreadSanitizer in CI): the main thread posts
// plays and gain changes while an audio thread mixes, as the SDL device's callback does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/signal_stats.h"

namespace {

using engine::AudioBus;
using engine::AudioMixer;
using engine::SignalStats;
using engine::SoundClip;

SoundClip sine(double hz, double seconds, float amplitude) {
    SoundClip c{"sine", 48000, {}};
    c.samples.resize(std::size_t(seconds * 48000));
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        c.samples[i] = amplitude * float(std::sin(2 * 3.141592653589793 * hz * double(i) / 48000));
    return c;
}

TEST(AudioThreadTest, TheMainThreadPostsWhileAnAudioThreadMixes) {
    const SoundClip c = sine(660, 0.05, 0.2f);
    AudioMixer mixer;
    mixer.setSampleRate(48000);
    std::atomic<bool> done{false};
    std::atomic<float> loudest{0};
    std::thread audio([&] {
        std::vector<float> block(256);
        while (!done.load()) {
            mixer.mix(block.data(), int(block.size()));
            loudest = std::max(loudest.load(), SignalStats::peak(block));
        }
        mixer.mix(block.data(), int(block.size()));  // takes what was posted last
    });
    int posted = 0;
    for (int i = 0; i < 20000; ++i) {
        posted += mixer.play(c, 1.0f + float(i % 5) * 0.1f);
        if (i % 64 == 0) mixer.setBusGain(AudioBus::Effects, 0.5f + float(i % 2) * 0.5f);
        if (i % 100 == 0) std::this_thread::yield();
    }
    done = true;
    audio.join();
    // Every play that found room in the ring was started, none twice.
    EXPECT_EQ(mixer.voicesStarted(), std::uint64_t(posted));
    EXPECT_GT(posted, 0);
    EXPECT_LE(loudest.load(), AudioMixer::kCeiling);
}

}  // namespace
