// The haptic switch and cool-down, against a fake haptic service; and the desktop stand-in
// recording a request when no controller can rumble.
#include "game/themes/haptic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/services/fake_services.h"
#include "platform/haptics/haptic_service.h"
#include "platform/haptics/stand_in_haptic_service.h"

namespace {

class HapticTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Initialised after the engine, as members follow their order of declaration. The service owns
    // the fake, and this reference is only for reading what was played.
    FakeHaptics& haptics = FakeHaptics::install();
};

TEST_F(HapticTest, SwitchReadsOnWhenAbsentAndPersistsAsOneOrZero) {
    EXPECT_TRUE(Velmora_Haptic::GetHaptic());
    Velmora_Haptic::SetHaptic(false);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Prefs::getInt("haptic", -1), 0);
    EXPECT_FALSE(Velmora_Haptic::HapticOn);
    Velmora_Haptic::SetHaptic(true);
    EXPECT_EQ(engine::Prefs::getInt("haptic", -1), 1);
    // This writes past SetHaptic, so HapticOn changes only when InitHaptic reads the stored value
    // again.
    engine::Prefs::setInt("haptic", 7);  // anything but 1 is off
    Velmora_Haptic::InitHaptic();
    EXPECT_FALSE(Velmora_Haptic::HapticOn);
}

TEST_F(HapticTest, CoolDownDropsVibrationsCloserThanEightyMilliseconds) {
    Velmora_Haptic::SetHaptic(true);
    engine.simulate(1);
    struct Case {
        double gap;
        int plays;
    };
    // At 60 frames a second: 3 frames = 0.05 s, 5 frames = 0.083 s, 6 frames = 0.1 s.
    for (const Case c : {Case{0.05, 1}, Case{0.0834, 2}, Case{0.1, 2}, Case{0.0, 1}}) {
        // A full second lets the cool-down left by the previous case run out, so each case's first
        // vibration plays.
        engine.simulate(1);
        haptics.played.clear();
        Velmora_Haptic::Vibrate(Velmora_HapticTypes::MediumImpact);
        engine.simulate(c.gap);
        Velmora_Haptic::Vibrate(Velmora_HapticTypes::MediumImpact);
        EXPECT_EQ(static_cast<int>(haptics.played.size()), c.plays) << "gap " << c.gap;
    }
}

TEST_F(HapticTest, ABurstOfFallsGivesAtMostOneVibrationPerCoolDown) {
    Velmora_Haptic::SetHaptic(true);
    engine.simulate(1);
    haptics.played.clear();
    for (int frame = 0; frame < 60; ++frame) {
        // Four falls share one frame and therefore one time, so at most the first of them can
        // play.
        for (int fall = 0; fall < 4; ++fall)
            Velmora_Haptic::Vibrate(Velmora_HapticTypes::MediumImpact);
        engine.frame();
    }
    // One second of frames, 0.08 s apart at the closest: 5-frame spacing gives 12.
    EXPECT_EQ(haptics.played.size(), 12u);
}

TEST_F(HapticTest, SwitchedOffPlaysNothingAndKindReachesTheService) {
    engine.simulate(1);
    Velmora_Haptic::SetHaptic(false);
    Velmora_Haptic::Vibrate(Velmora_HapticTypes::HeavyImpact);
    EXPECT_TRUE(haptics.played.empty());
    Velmora_Haptic::SetHaptic(true);
    // No time has passed since the refused call, so this also shows that a vibration dropped by
    // the switch does not start the cool-down.
    Velmora_Haptic::Vibrate(Velmora_HapticTypes::Failure);
    EXPECT_EQ(haptics.played, std::vector<Velmora_HapticTypes>{Velmora_HapticTypes::Failure});
}

TEST_F(HapticTest, AClockThatStartedAgainDoesNotMuteHaptics) {
    Velmora_Haptic::SetHaptic(true);
    engine.simulate(5);
    Velmora_Haptic::Vibrate(Velmora_HapticTypes::MediumImpact);
    engine::Engine second;  // a new engine: real time starts again from 0
    // The last vibration was at about 5 s on the old clock and this one comes at about 1 s. A
    // plain difference of -4 is below 0.08 and would keep haptics silent until the new clock
    // caught up.
    second.simulate(1);
    Velmora_Haptic::Vibrate(Velmora_HapticTypes::MediumImpact);
    EXPECT_EQ(haptics.played.size(), 2u);
}

TEST(StandInHapticTest, WithoutAControllerEveryRequestIsTracedAndTheLogSaysSoOnce) {
    engine::Engine engine;
    const std::string path = ::testing::TempDir() + "velmora-haptic-trace.jsonl";
    ASSERT_TRUE(engine::Trace::open(path));
    engine::LogCapture log;
    StandInHapticService service;
    service.play(Velmora_HapticTypes::MediumImpact);
    service.play(Velmora_HapticTypes::MediumImpact);
    // A value outside the known kinds must still be traced, under the name Unknown.
    service.play(static_cast<Velmora_HapticTypes>(42));
    // Closed before the file is read, so that the buffered entries are in it.
    engine::Trace::close();
    EXPECT_EQ(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [](const std::string& l) { return l.find("haptic:") != std::string::npos; }),
        1);
    EXPECT_TRUE(log.contains("no controller to rumble"));
    std::ifstream in(path);
    const std::string trace((std::istreambuf_iterator<char>(in)), {});
    std::size_t played = 0;
    // Counts the matches by searching again from one character past the last hit.
    for (std::size_t at = 0; (at = trace.find(R"("kind":"haptic")", at)) != std::string::npos; ++at)
        ++played;
    EXPECT_EQ(played, 3u);
    EXPECT_NE(trace.find(R"("name":"Unknown")"), std::string::npos);
}

}  // namespace
