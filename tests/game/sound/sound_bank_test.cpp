// The synthesised sounds themselves: no clicks where they start, end or loop round, levels that
// leave room under full scale, and a fail sound that is plainly not the pop.
#include "game/sound/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/signal_stats.h"

namespace {

using engine::SignalStats;
using N = Velmora_SoundName;

bool isMusic(N n) {
    return n == N::MenuMusic || n == N::PlayMusic;
}

// The largest step between neighbouring samples inside the clip, against the step across an edge.
float largestStep(const std::vector<float>& s) {
    float top = 0;
    for (std::size_t i = 1; i < s.size(); ++i) top = std::max(top, std::fabs(s[i] - s[i - 1]));
    return top;
}

TEST(SoundBankTest, EverySoundStartsAndEndsWithoutAClickAndLeavesHeadroom) {
    for (int i = 0; i < int(N::Count); ++i) {
        const auto name = N(i);
        const engine::SoundClip& c = Velmora_SoundBank::Get(name);
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.samples.empty());
        EXPECT_EQ(c.name, Velmora_SoundBank::Name(name));
        const float peak = SignalStats::peak(c.samples);
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.6f) << "room for several at once under the limiter";
        if (isMusic(name)) {
            // A loop's end runs into its start as smoothly as any sample into the next.
            EXPECT_LE(std::fabs(c.samples.front() - c.samples.back()), largestStep(c.samples));
        } else {
            EXPECT_LT(std::fabs(c.samples.front()), 0.01f) << "starts from silence";
            EXPECT_LT(SignalStats::peak(
                          std::span<const float>(c.samples).last(std::size_t(c.sampleRate / 200))),
                      0.01f)
                << "has died away by its end";
        }
    }
}

TEST(SoundBankTest, TheLoopsShareTheirLengthSoACrossfadeKeepsTheBeat) {
    const auto& menu = Velmora_SoundBank::Get(N::MenuMusic);
    const auto& play = Velmora_SoundBank::Get(N::PlayMusic);
    EXPECT_EQ(menu.samples.size(), play.samples.size());
    EXPECT_NEAR(menu.seconds(), Velmora_SoundBank::LoopBeats * 60.0 / Velmora_SoundBank::Tempo,
                0.001);
}

TEST(SoundBankTest, TheFailSoundIsLowAndDullBesideThePop) {
    const auto& pop = Velmora_SoundBank::Get(N::Pop);
    const auto& fail = Velmora_SoundBank::Get(N::Fail);
    EXPECT_GT(SignalStats::dominantHz(pop.samples, pop.sampleRate),
              1.8 * SignalStats::dominantHz(fail.samples, fail.sampleRate));
    EXPECT_GT(SignalStats::centroidHz(pop.samples, pop.sampleRate),
              1.8 * SignalStats::centroidHz(fail.samples, fail.sampleRate));
    EXPECT_GT(fail.seconds(), 2 * pop.seconds()) << "it lingers: the level is lost";
}

}  // namespace
