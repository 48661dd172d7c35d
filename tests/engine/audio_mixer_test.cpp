// The mixer, fed by hand and captured sample by sample: levels under the limiter, pitch, buses,
// pause, crossfades, ducking, voice stealing and a full command ring.
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/capture_audio_device.h"
#include "engine/audio/signal_stats.h"

namespace {

using engine::AudioBus;
using engine::AudioMixer;
using engine::CaptureAudioDevice;
using engine::SignalStats;
using engine::SoundClip;

constexpr int kRate = CaptureAudioDevice::kRate;

// Each sample comes from its index, not from a running phase, so rounding does not build up along
// the tone.
SoundClip sine(double hz, double seconds, float amplitude, const char* name = "sine") {
    SoundClip c{name, kRate, {}};
    c.samples.resize(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        c.samples[i] = amplitude * float(std::sin(2 * 3.141592653589793 * hz * double(i) / kRate));
    return c;
}

// A constant level: whatever reaches the output is the gain chain's doing.
SoundClip level(float value, double seconds, const char* name = "level") {
    return {name, kRate, std::vector<float>(std::size_t(seconds * kRate), value)};
}

// The samples between two times in seconds from the start of the capture. Both ends are clamped to
// what was captured, so a window past the end comes back short or empty. `from` must not exceed
// `to`, as b - a is unsigned, and the span borrows `s`, so it must not outlive it.
std::span<const float> window(const std::vector<float>& s, double from, double to) {
    const auto a = std::min(s.size(), std::size_t(from * kRate));
    const auto b = std::min(s.size(), std::size_t(to * kRate));
    return std::span<const float>(s).subspan(a, b - a);
}

class AudioMixerTest : public testing::Test {
protected:
    // Declared before the capture, which is constructed from it and is destroyed first.
    AudioMixer mixer;
    CaptureAudioDevice capture{mixer, 0};
    // Keeping starts before the first mix, so a time in a test converts straight to a sample
    // index.
    void SetUp() override { capture.keep(); }
};

TEST_F(AudioMixerTest, FiftySoundsAtOnceOrInOneSecondStayUnderFullScale) {
    const SoundClip loud = sine(440, 0.5, 0.9f);
    struct Case {
        const char* what;
        double spacing;  // seconds between starts
    } cases[] = {{"fifty at once", 0}, {"fifty in a second", 0.02}};
    for (const Case& c : cases) {
        // A mixer for each case, so no voice or limiter state carries over from the one before.
        AudioMixer m;
        CaptureAudioDevice cap(m, 0);
        cap.keep();
        for (int i = 0; i < 50; ++i) {
            m.play(loud);
            // With no spacing all fifty plays are queued before a single sample is mixed. At 0.02
            // s each start is 8.8 periods of 440 Hz after the last, so neighbours are a fifth of a
            // cycle apart: two of them add to about 1.46, while five in a row cancel. That is why
            // the unlimited peak is only asked to pass 1.2.
            if (c.spacing > 0) cap.mixSeconds(c.spacing);
        }
        // Longer than the 0.5 s clip, so the last sound is captured to its end.
        cap.mixSeconds(0.6);
        const float peak = SignalStats::peak(cap.samples());
        EXPECT_LE(peak, AudioMixer::kCeiling) << c.what;
        EXPECT_GT(peak, 0.8f) << c.what << ": the limiter holds the level, it does not mute";
        // Unlimited, the voices would add past full scale.
        EXPECT_GT(SignalStats::peak(cap.effects()), 1.2f) << c.what;
    }
}

TEST_F(AudioMixerTest, PitchIsThePlaybackRateRatio) {
    const SoundClip tone = sine(440, 0.5, 0.5f);
    for (float pitch : {0.5f, 1.0f, 1.5f, 2.0f}) {
        AudioMixer m;
        CaptureAudioDevice cap(m, 0);
        cap.keep();
        m.play(tone, pitch);
        cap.mixSeconds(0.1);
        // The 10 ms at either end are left out of the count, and the 2% tolerance covers the part
        // cycles at the window's edges: at pitch 0.5 it holds 17.6 periods of 220 Hz.
        EXPECT_NEAR(SignalStats::zeroCrossingHz(window(cap.samples(), 0.01, 0.09), kRate),
                    440 * pitch, 440 * pitch * 0.02)
            << "pitch " << pitch;
    }
    // A sound played an octave up is over in half the time.
    AudioMixer m;
    CaptureAudioDevice cap(m, 0);
    cap.keep();
    m.play(tone, 2);
    cap.mixSeconds(0.4);
    // At pitch 2 the 0.5 s clip ends at 0.25 s; the two windows stop 10 ms short of that point and
    // start 10 ms after it.
    EXPECT_GT(SignalStats::peak(window(cap.samples(), 0.2, 0.24)), 0.4f);
    EXPECT_EQ(SignalStats::peak(window(cap.samples(), 0.26, 0.4)), 0.0f);
}

TEST_F(AudioMixerTest, ABusAtZeroIsSilentWhileTheOtherPlays) {
    // The effect lasts longer than both halves of the test, so its silence is the bus gain's doing
    // and not the clip's end. The music is shorter and has to loop.
    const SoundClip effect = level(0.3f, 2), loop = level(0.2f, 1, "loop");
    mixer.setBusGain(AudioBus::Effects, 0, 0);
    mixer.play(effect);
    mixer.playMusic(loop, 0.01f);
    capture.mixSeconds(0.5);
    EXPECT_EQ(SignalStats::peak(window(capture.effects(), 0.01, 0.5)), 0.0f);
    EXPECT_NEAR(SignalStats::peak(window(capture.samples(), 0.1, 0.5)), 0.2f, 1e-4);

    // The other way round, with the effect still ringing: it comes back, the music fades away.
    mixer.setBusGain(AudioBus::Effects, 1, 0.05f);
    mixer.setBusGain(AudioBus::Music, 0, 0.05f);
    // Both gain ramps take 0.05 s from 0.5 s on, so they are over well before the windows open at
    // 0.6 s.
    capture.mixSeconds(0.5);
    EXPECT_EQ(SignalStats::peak(window(capture.music(), 0.6, 1.0)), 0.0f);
    EXPECT_NEAR(SignalStats::peak(window(capture.samples(), 0.6, 1.0)), 0.3f, 1e-4);
}

// What a device may stop for: a pause, or both switches off; one bus up is enough to sound.
TEST_F(AudioMixerTest, ItIsSilentWhilePausedOrWithBothBusesAtZero) {
    struct Case {
        const char* name;
        float effects, music;
        bool paused, silent;
    };
    for (const Case& c :
         {Case{"both on", 1, 1, false, false}, Case{"effects off", 0, 1, false, false},
          Case{"music off", 1, 0, false, false}, Case{"both off", 0, 0, false, true},
          Case{"paused", 1, 1, true, true}, Case{"both off, paused", 0, 0, true, true}}) {
        SCOPED_TRACE(c.name);
        AudioMixer m;
        m.setBusGain(AudioBus::Effects, c.effects);
        m.setBusGain(AudioBus::Music, c.music);
        m.setPaused(c.paused);
        EXPECT_EQ(m.silent(), c.silent);
        m.setPaused(false);
        m.setBusGain(AudioBus::Music, 0.5f);
        EXPECT_FALSE(m.silent()) << "a bus turned up sounds again";
    }
}

TEST_F(AudioMixerTest, APauseDropsEffectsAndHoldsTheMusicWhereItWas) {
    // A ramp as music: its value tells where in the loop it plays.
    SoundClip ramp{"ramp", kRate, {}};
    // The value at t seconds is 0.5 * t, so the music reads about 0.125 when the pause comes at
    // 0.25 s.
    for (int i = 0; i < kRate; ++i) ramp.samples.push_back(float(i) / kRate * 0.5f);
    // Long enough to outlast the test, so its silence after the pause means it was dropped, not
    // that it ended.
    const SoundClip effect = level(0.1f, 5);
    mixer.playMusic(ramp, 0.001f);
    mixer.play(effect);
    capture.mixSeconds(0.25);
    const float before = capture.music().back();
    // The second argument tells the holders of the pause apart; the mixer stays paused until both
    // have let go.
    ASSERT_TRUE(mixer.setPaused(true, 1));
    ASSERT_TRUE(mixer.setPaused(true, 2));
    EXPECT_TRUE(mixer.paused());
    capture.mixSeconds(0.3);
    EXPECT_EQ(SignalStats::peak(window(capture.samples(), 0.25, 0.55)), 0.0f);

    // Released by one holder only: still paused.
    mixer.setPaused(false, 1);
    capture.mixSeconds(0.1);
    EXPECT_EQ(SignalStats::peak(window(capture.samples(), 0.55, 0.65)), 0.0f);
    mixer.setPaused(false, 2);
    EXPECT_FALSE(mixer.paused());
    capture.mixSeconds(0.1);
    // 0.25 s played and 0.3 + 0.1 s paused: this is the first sample mixed after the release. Had
    // the loop run on through the pause it would read about 0.325 here; the tolerance of 0.001
    // allows 2 ms of drift.
    const std::size_t resumed = std::size_t(0.65 * kRate);
    EXPECT_NEAR(capture.music()[resumed], before, 0.001f)
        << "the music goes on from where it stopped";
    EXPECT_EQ(SignalStats::peak(window(capture.effects(), 0.66, 0.75)), 0.0f)
        << "the effect was dropped";
}

TEST_F(AudioMixerTest, ACrossfadeCarriesTheBeatIntoALoopOfTheSameLength) {
    SoundClip a{"a", kRate, {}}, b{"b", kRate, {}};
    for (int i = 0; i < kRate; ++i) {
        a.samples.push_back(float(i) / kRate * 0.4f);
        b.samples.push_back(-float(i) / kRate * 0.4f);  // the same place, the other sign
    }
    mixer.playMusic(a, 0.001f);
    capture.mixSeconds(0.4);
    mixer.playMusic(b, 0.5f);
    mixer.playMusic(b, 0.5f);  // asked twice: one loop, not a restart
    capture.mixSeconds(0.5);
    // Halfway through the fade the two cancel out: b is at a's place in its loop.
    EXPECT_NEAR(capture.music()[std::size_t(0.65 * kRate)], 0.0f, 0.01f);
    capture.mixSeconds(0.2);
    // The last sample before the loop wraps to zero, with b alone and at full gain.
    EXPECT_NEAR(capture.music()[std::size_t(1.0 * kRate) - 1], -0.4f * 0.9999f, 0.005f);
    EXPECT_EQ(mixer.activeVoices(), 1) << "the old loop ends once faded out";

    mixer.stopMusic(0.1f);
    capture.mixSeconds(0.2);
    // The stop comes at 1.1 s and fades for 0.1 s, so silence is due from 1.2 s.
    EXPECT_EQ(SignalStats::peak(window(capture.music(), 1.21, 1.3)), 0.0f);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST_F(AudioMixerTest, DuckingLowersTheMusicForItsTimeThenLetsItBack) {
    const SoundClip loop = level(0.4f, 1, "loop");
    mixer.playMusic(loop, 0.001f);
    capture.mixSeconds(0.2);
    mixer.duckMusic(0.25f, 1.0f);
    capture.mixSeconds(2.5);
    // The duck holds from 0.2 s to 1.2 s and 0.4 * 0.25 gives 0.1. The windows keep clear of both
    // ends, where the gain is still moving; the second opens a full second after the duck's time
    // is up.
    EXPECT_NEAR(SignalStats::peak(window(capture.music(), 0.5, 1.1)), 0.1f, 0.002f);
    EXPECT_NEAR(SignalStats::peak(window(capture.music(), 2.2, 2.7)), 0.4f, 0.002f);
}

TEST_F(AudioMixerTest, WithEveryVoiceBusyTheOldestGivesWay) {
    std::vector<SoundClip> clips;
    clips.reserve(AudioMixer::kVoices + 1);
    // One clip more than there are voices, each at its own level, so the sum tells which one is
    // missing. All are built before the first play, so no clip moves once the mixer has been given
    // it.
    for (int i = 0; i <= AudioMixer::kVoices; ++i) clips.push_back(level(0.01f * float(i + 1), 2));
    for (const SoundClip& c : clips) mixer.play(c);
    capture.mixSeconds(0.1);
    EXPECT_EQ(mixer.activeVoices(), AudioMixer::kVoices);
    EXPECT_EQ(mixer.voicesStolen(), 1u);
    // The sum of all but the first (the oldest): 0.02 + ... + 0.25.
    float expected = 0;
    for (int i = 1; i <= AudioMixer::kVoices; ++i) expected += 0.01f * float(i + 1);
    // All the levels add to 3.25, and without the oldest to 3.24; losing a different voice would
    // lower the sum by at least 0.01 more. The effects bus is read because the output would be
    // limited at this level.
    EXPECT_NEAR(capture.effects()[1000], expected, 1e-4);
}

TEST_F(AudioMixerTest, AFullCommandRingLosesCommandsAndCountsThem) {
    const SoundClip c = level(0.1f, 0.01);
    int accepted = 0;
    // Nothing is mixed inside the loop, so no command is taken out: the ring accepts 512 and the
    // other 600 - 512 = 88 are counted as dropped.
    for (int i = 0; i < 600; ++i) accepted += mixer.play(c);
    EXPECT_EQ(accepted, 512);
    EXPECT_EQ(mixer.commandsDropped(), 88u);
    capture.mixSeconds(0.01);
    EXPECT_TRUE(mixer.play(c)) << "taking the commands frees the ring";
}

}  // namespace

// A capture that keeps nothing skips the mixing, but the voices, fades and the duck move on as
// if it had mixed: from where listening starts, both mixers sound the same.
TEST(AudioMixerSkip, VoicesFadesAndTheDuckMoveOnUnheardAsIfMixed) {
    SoundClip ramp{"ramp", kRate, {}};
    for (int i = 0; i < kRate; ++i) ramp.samples.push_back(float(i) / kRate * 0.5f);
    const SoundClip shortHit = level(0.2f, 0.3, "hit"), longHit = level(0.1f, 2, "long");
    AudioMixer heard, unheard;
    CaptureAudioDevice all{heard, 0}, later{unheard, 0};
    all.keep();
    for (AudioMixer* m : {&heard, &unheard}) {
        m->playMusic(ramp, 0.4f);
        m->play(shortHit);
        m->play(longHit, 1.5f);
        m->duckMusic(0.5f, 0.6f);
    }
    for (double t = 1.0 / 60; t < 1.2; t += 1.0 / 60) {  // frames of a headless run
        all.advanceTo(t);
        later.advanceTo(t);
    }
    EXPECT_EQ(unheard.activeVoices(), heard.activeVoices());
    EXPECT_EQ(unheard.activeVoices(), 2) << "the short hit ended unheard, the long one plays on";
    later.keep();
    const std::size_t from = all.samples().size();
    all.mixSeconds(0.5);
    later.mixSeconds(0.5);
    ASSERT_EQ(later.music().size(), all.samples().size() - from);
    for (std::size_t i = 0; i < later.music().size(); i += 997) {
        EXPECT_NEAR(later.music()[i], all.music()[from + i], 1e-3f) << i;
        EXPECT_NEAR(later.effects()[i], all.effects()[from + i], 1e-3f) << i;
    }
}
