// The game's sound on the real Game scene, headless, heard through the capture: a pop at each
// swallow and its climb, the sound and music switches, and the pause under a full-screen
// advertisement; the run of swallows and its trace lines.
#include "game/sound/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/audio/audio.h"
#include "engine/audio/capture_audio_device.h"
#include "engine/audio/signal_stats.h"
#include "engine/core/scripted_input.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/game_fixture.h"
#include "game/themes/settings_menu.h"
#include "platform/ads/ad_service.h"

namespace {

using engine::CaptureAudioDevice;
using engine::SignalStats;

// Samples per second of the capture; the tests divide it to turn times into sample counts, so
// kRate / 2 is half a second.
constexpr int kRate = CaptureAudioDevice::kRate;

// Six Kill boxes in a column ahead of the hole, swallowed one after another by an upward drag.
constexpr const char* kColumn =
    "B,0.4@0.4@0.4,0@0.2@-1.2,0,0;B,0.4@0.4@0.4,0@0.2@-0.6,0,0;B,0.4@0.4@0.4,0@0.2@0,0,0;"
    "B,0.4@0.4@0.4,0@0.2@0.6,0,0;B,0.4@0.4@0.4,0@0.2@1.2,0,0;B,0.4@0.4@0.4,0@0.2@1.8,0,0;";

// Both ends are clamped to the capture's length, so a window that runs past it comes out shorter:
// with 1000 samples, 900 to 1200 gives the last 100. `from` must not exceed `to`, as the length is
// an unsigned subtraction. The span only views the vector and must not outlive it.
std::span<const float> span(const std::vector<float>& s, std::size_t from, std::size_t to) {
    from = std::min(from, s.size());
    return std::span<const float>(s).subspan(from, std::min(to, s.size()) - from);
}

class SoundTest : public testing::Test {
protected:
    gametest::GameContext game;
    // Not owned: it points into the engine held by `game`, so it is good for as long as the
    // fixture.
    CaptureAudioDevice* capture = nullptr;
    std::vector<double> falls;  // clock times of the swallows

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use `capture`
        // without checking it again.
        capture = dynamic_cast<CaptureAudioDevice*>(game.engine.audioDevice());
        ASSERT_NE(capture, nullptr) << "headless runs mix into the capture";
        capture->keep();
        game.writeLevel("column", kColumn);
    }

    // Plays the column level with the scripted drag and notes when each object falls. The listener
    // is added before the simulation runs, so swallows during the sweep reach `falls` in order.
    void sweep(double seconds = 6) {
        game.engine.addInputSource(std::make_unique<engine::ScriptedInput>(
            engine::ScriptedInput::parse("30 drag 540 500 540 2000 200\n")));
        game.play("column").onObjectFallen.add([this](engine::GameObject*) {
            falls.push_back(engine::Time::state().realtimeSinceStartup);
        });
        game.engine.simulate(seconds);
    }
};

TEST_F(SoundTest, EachSwallowPopsWithin50msAndARunOfThemClimbsInPitch) {
    sweep();
    // The comparison below leaves out the first swallow and the last, so four falls are the least
    // that give two pairs to compare.
    ASSERT_GE(falls.size(), 4u);
    const auto& fx = capture->effects();
    const std::size_t first = capture->indexOf(falls[0]);
    // Read from the effects bus alone, so the music cannot count as an early sound.
    EXPECT_LT(SignalStats::peak(span(fx, 0, first)), 0.01f)
        << "nothing sounded before the first swallow";

    std::vector<double> pitches;
    for (std::size_t i = 0; i < falls.size(); ++i) {
        const std::size_t at = capture->indexOf(falls[i]);
        // The search starts at the swallow's own sample, so the distance to the onset is the pop's
        // delay; divided by kRate it is in seconds.
        const std::size_t onset = SignalStats::firstAbove(fx, 0.2f, at);
        ASSERT_LT(onset, fx.size()) << "swallow " << i << " made no pop";
        EXPECT_LE(double(onset - at) / kRate, 0.050) << "swallow " << i;
        // The pitch is measured from 2 ms to about 30 ms after the onset (kRate / 500 and kRate /
        // 33): past the attack, and early in the pop.
        pitches.push_back(
            SignalStats::zeroCrossingHz(span(fx, onset + kRate / 500, onset + kRate / 33), kRate));
    }
    // The last swallow clears the level, and the win sounds over its pop.
    for (std::size_t i = 1; i + 1 < falls.size(); ++i) {
        const double gap = falls[i] - falls[i - 1];
        ASSERT_GT(gap, 0.04) << "the level spaces the swallows apart";
        // Inside the window, its end included, the pitch must rise by over 5 %. The smallest of
        // the first steps expected in SoundRunTest is about 12 %, which leaves room for the error
        // of counting zero crossings. After a longer gap the pitch must drop, which needs the pop
        // before it to have climbed.
        if (gap <= Velmora_Sound::RunWindow)
            EXPECT_GT(pitches[i], pitches[i - 1] * 1.05)
                << "swallow " << i << " after " << gap << " s";
        else
            EXPECT_LT(pitches[i], pitches[i - 1])
                << "swallow " << i << " after a pause of " << gap << " s";
    }
}

TEST(SoundSwitchTest, SoundOffSilencesTheEffectsAndMusicOffTheMusic) {
    struct Case {
        // Each case turns off just one switch, so it checks both that its own bus falls silent and
        // that the other goes on playing.
        int sound, music;
    } cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        gametest::GameContext run;
        // The switches are stored before the level is played, so the scene starts with them
        // already set.
        engine::Prefs::setInt("sound", c.sound);
        engine::Prefs::setInt("music", c.music);
        auto* cap = dynamic_cast<CaptureAudioDevice*>(run.engine.audioDevice());
        cap->keep();
        run.writeLevel("column", kColumn);
        run.engine.addInputSource(std::make_unique<engine::ScriptedInput>(
            engine::ScriptedInput::parse("30 drag 540 500 540 2000 200\n")));
        int swallowed = 0;
        run.play("column").onObjectFallen.add([&](engine::GameObject*) { ++swallowed; });
        run.engine.simulate(6);
        // Without swallows the effects would be silent whatever the switch says, so the run has to
        // prove that there was something to hear.
        ASSERT_GE(swallowed, 4) << "sound " << c.sound;
        const float effects = SignalStats::peak(cap->effects()),
                    music = SignalStats::peak(cap->music());
        if (c.sound) {
            EXPECT_GT(effects, 0.2f) << "the pops play with the music off";
            EXPECT_LT(music, 1e-3f) << "no music";
        } else {
            EXPECT_EQ(effects, 0.0f) << "no pops";
            EXPECT_GT(music, 0.05f) << "the music plays with the sound off";
        }
        // The settings card shows the stored switches.
        ASSERT_NE(Velmora_SettingsMenu::Instance, nullptr);
        // One switch is read through its `on` object and the other through its `off` object, so
        // the two expected values are worked out in opposite ways.
        EXPECT_EQ(Velmora_SettingsMenu::Instance->sound.on->activeSelf(), c.sound == 1);
        EXPECT_EQ(Velmora_SettingsMenu::Instance->music.off->activeSelf(), c.music == 0);
    }
}

TEST_F(SoundTest, TheSettingsSwitchesSilenceTheirBusAtOnceAndAreStored) {
    game.play("column");
    game.engine.simulate(2);  // the menu music fades in
    auto* menu = Velmora_SettingsMenu::Instance.get();
    ASSERT_NE(menu, nullptr);
    // The toggles only flip a state, so the music has to be on beforehand for the next call to
    // turn it off.
    ASSERT_TRUE(menu->music.on->activeSelf());
    menu->toggleMusic();
    menu->toggleSound();
    // Marks the end of the capture before the tap is asked for, so what is mixed from here on
    // belongs to the switched-off state.
    const std::size_t from = capture->samples().size();
    Velmora_Sound::Play(Velmora_SoundName::Tap);
    game.engine.simulate(1.5);
    // The default of -1 tells a value that was never stored from a stored 0.
    EXPECT_EQ(engine::Prefs::getInt("music", -1), 0);
    EXPECT_EQ(engine::Prefs::getInt("sound", -1), 0);
    EXPECT_FALSE(menu->music.on->activeSelf());
    EXPECT_TRUE(menu->sound.off->activeSelf());
    // The music fades out within half a second, and stays out.
    EXPECT_LT(
        SignalStats::peak(span(capture->samples(), from + kRate / 2, capture->samples().size())),
        1e-4f);

    menu->toggleMusic();
    game.engine.simulate(1.5);
    EXPECT_EQ(engine::Prefs::getInt("music", -1), 1);
    // Only the last half second is measured, which leaves the music the first second of the 1.5 to
    // come back.
    EXPECT_GT(SignalStats::peak(span(capture->music(), capture->music().size() - kRate / 2,
                                     capture->music().size())),
              0.05f);
}

TEST_F(SoundTest, AFullScreenAdvertStopsTheEffectsAndPausesTheMusic) {
    game.play("column");
    game.engine.simulate(2);
    // The service's event is raised by hand, so the test needs no real advertisement.
    AdService::current().onInterstitialAdOpened.invoke();
    const std::size_t up = capture->samples().size();
    Velmora_Sound::Play(Velmora_SoundName::Win);
    game.engine.simulate(1);
    // The whole mix is checked, music included, and must be exactly zero. The first 33 ms or so
    // (kRate / 30) are left out to let the sound already playing die away.
    EXPECT_EQ(
        SignalStats::peak(span(capture->samples(), up + kRate / 30, capture->samples().size())),
        0.0f)
        << "silent while the advertisement is up";
    AdService::current().onInterstitialAdClosed.invoke();
    game.engine.simulate(0.5);
    EXPECT_GT(SignalStats::peak(span(capture->music(), capture->music().size() - kRate / 4,
                                     capture->music().size())),
              0.05f)
        << "the music is back";
    EXPECT_FALSE(engine::Audio::paused());
}

// The pop's steps as the trace reports them: up within the run window, capped, back after a pause.
TEST(SoundRunTest, ThePopClimbsWhileSwallowsComeCloseAndFallsBackAfterAPause) {
    engine::Engine engine;
    // The process id keeps test processes running side by side from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velmora-sound-run-" + std::to_string(::getpid()) + ".jsonl");
    ASSERT_TRUE(engine::Trace::open(path.string()));
    // Each gap is the wait before its swallow. The pitch still climbs after 0.9 s and starts again
    // at 1 after 1.5 s, so the two lie on either side of the run window.
    const double gaps[] = {0, 0.5, 0.9, 0.3, 1.5, 0.2};
    for (double gap : gaps) {
        engine.simulate(gap);
        Velmora_Sound::Swallow();
    }
    // Fourteen more swallows 0.1 s apart carry the run on to its cap, and make 20 with the six
    // above.
    for (int i = 0; i < 14; ++i) {
        engine.simulate(0.1);
        Velmora_Sound::Swallow();
    }
    // The trace is closed before it is read, so that its lines are all in the file.
    ASSERT_TRUE(engine::Trace::close());
    std::vector<double> pitches;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "audio" && j["name"] == "pop") pitches.push_back(j["data"]["pitch"]);
    }
    std::filesystem::remove(path);
    // One pop line for each swallow, 6 + 14. It is an ASSERT because the loop below indexes the
    // first six.
    ASSERT_EQ(pitches.size(), 20u);
    const double expected[] = {1, 1.122, 1.26, 1.498, 1, 1.122};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(pitches[i], expected[i], 0.001) << "swallow " << i;
    EXPECT_NEAR(pitches.back(), Velmora_Sound::RunPitch(Velmora_Sound::RunTop), 0.001)
        << "the climb stops at the top";
    // The literal pins the top pitch itself: the check above would still pass if RunPitch or
    // RunTop changed.
    EXPECT_NEAR(pitches.back(), 3.364, 0.001);
}

}  // namespace

// The trace's music lines tell whether the loop is heard, as the music switch says.
TEST(SoundTraceTest, MusicLinesFollowTheMusicSwitch) {
    for (int music : {0, 1}) {
        const auto path = std::filesystem::temp_directory_path() /
                          ("velmora-music-trace-" + std::to_string(::getpid()) + ".jsonl");
        {
            gametest::GameContext run;
            engine::Prefs::setInt("music", music);
            // Opened before the level is played, so the lines written as the scene starts its loop
            // are caught.
            ASSERT_TRUE(engine::Trace::open(path.string()));
            run.writeLevel("column", kColumn);
            run.play("column");
            run.engine.simulate(1);
            ASSERT_TRUE(engine::Trace::close());
        }
        int lines = 0;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            // Audio lines without a music entry are passed over. The `contains` test has to come
            // first: `j` is const, and `[]` on a const json must not be given a missing key.
            if (j["kind"] != "audio" || !j["data"].contains("music")) continue;
            ++lines;
            EXPECT_EQ(j["data"]["music"].get<bool>(), music == 1) << line;
        }
        std::filesystem::remove(path);
        // With no music lines the loop above would check nothing and pass, so at least one is
        // required.
        EXPECT_GT(lines, 0) << "the game scene starts a loop (music " << music << ")";
    }
}
