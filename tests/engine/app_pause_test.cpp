// The app going to the background and back: the engine's pause stops game time, fixed steps and
// frame work, flushes the store, tells its listeners once per change, and resumes without a jump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "engine/app/window_presence.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scripted_input.h"
#include "engine/prefs/preferences.h"
#include "tests/engine/sqlite_lock_holder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Counts : FixedStepSystem {
    int steps = 0;
    void fixedStep(float) override { ++steps; }
};

class Updates : public Component {
public:
    int updates = 0;

protected:
    void update() override { ++updates; }
};

// A clock the test moves by hand, as a browser's is while it runs no frames for a hidden page.
class ManualClock : public Clock {
public:
    double t = 0;
    double now() override { return t; }
};

class ManualPlatform : public HeadlessPlatform {
public:
    ManualClock manual;
    Clock& clock() override { return manual; }
};

TEST(AppPauseTest, AScriptedBackgroundStopsGameTimeAndFrameWorkUntilTheForeground) {
    Engine engine;
    Counts counts;
    engine.addFixedStepSystem(&counts);
    auto* spy = engine.scene().createObject("spy")->addComponent<Updates>();
    std::vector<bool> heard;
    engine.onApplicationPause.add([&](bool paused) { heard.push_back(paused); });
    // A second background report while in the background changes nothing.
    engine.addInputSource(std::make_unique<ScriptedInput>(
        ScriptedInput::parse("30 background\n50 background\n90 foreground\n")));

    engine.runFrames(29);
    const double before = Time::state().time, unscaledBefore = Time::state().unscaledTime;
    const int stepsBefore = counts.steps, updatesBefore = spy->updates;
    ASSERT_GT(stepsBefore, 0);
    engine.runFrames(60);  // frames 30 to 89: in the background
    EXPECT_TRUE(engine.paused());
    EXPECT_TRUE(Audio::paused()) << "sound stops";
    EXPECT_DOUBLE_EQ(Time::state().time, before) << "game time stands still";
    EXPECT_DOUBLE_EQ(Time::state().unscaledTime, unscaledBefore) << "so do the unscaled clocks";
    EXPECT_EQ(counts.steps, stepsBefore) << "no fixed step runs";
    EXPECT_EQ(spy->updates, updatesBefore) << "no component updates";
    EXPECT_EQ(Time::frameCount(), 89u) << "frames still count, so the script goes on";

    engine.frame();  // frame 90: back, and this frame adds no time either
    EXPECT_FALSE(engine.paused());
    EXPECT_FALSE(Audio::paused());
    EXPECT_DOUBLE_EQ(Time::state().time, before);
    EXPECT_EQ(spy->updates, updatesBefore + 1);
    engine.frame();
    EXPECT_NEAR(Time::state().time - before, 1.0 / 60, 1e-9) << "one frame's time, no jump";
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "each change heard once";
}

TEST(AppPauseTest, AResumeBetweenFramesDoesNotCountTheTimeAway) {
    auto owned = std::make_unique<ManualPlatform>();
    ManualPlatform& platform = *owned;
    Engine engine(std::move(owned), {});
    for (int i = 1; i <= 10; ++i) {
        platform.manual.t = i / 60.0;
        engine.frame();
    }
    const double before = Time::state().time;
    // The page is hidden: the browser runs no frame for half a minute.
    engine.setPaused(true);
    platform.manual.t += 30;
    engine.setPaused(false);
    engine.frame();
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0);
    EXPECT_DOUBLE_EQ(Time::state().time, before);
    platform.manual.t += 1 / 60.0;
    engine.frame();
    EXPECT_NEAR(Time::state().time - before, 1 / 60.0, 1e-9);
    EXPECT_NEAR(Time::state().realtimeSinceStartup, 30 + 11 / 60.0, 1e-9)
        << "real time still counts the time away";
}

TEST(AppPauseTest, PausingFlushesWritesKeptWhileAnotherConnectionHeldTheStore) {
    const fs::path dir =
        fs::temp_directory_path() / ("velmora-pause-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.sqlite").string();
    { PreferenceStore(path).setInt("level", 1); }
    LogCapture log;
    Engine engine(std::make_unique<HeadlessPlatform>(), {path, 1});
    testutil::SqliteLockHolder writer(
        path, "BEGIN IMMEDIATE; UPDATE prefs SET ival = 2 WHERE key = 'level';");
    ASSERT_TRUE(writer.held());
    Prefs::setInt("level", 7);
    engine.frame();
    ASSERT_EQ(engine.prefs().pendingWrites(), 1u) << "held: the write is kept";
    // The other connection lets go while the pause waits for it, before any later frame: once
    // the pause has begun (its line comes just before the wait), not after a guessed time.
    std::promise<void> pausing;
    const int listener = Log::addListener([&](LogLevel, std::string_view line) {
        if (line.rfind("app: paused", 0) == 0) pausing.set_value();
    });
    std::thread letGo([&, begun = pausing.get_future()] {
        begun.wait();
        writer.release();
    });
    engine.setPaused(true);
    letGo.join();
    Log::removeListener(listener);
    EXPECT_EQ(engine.prefs().pendingWrites(), 0u);
    EXPECT_EQ(PreferenceStore(path).getInt("level", 0), 7) << "on disk before the app may be ended";
    EXPECT_TRUE(log.contains("app: paused"));
    fs::remove_all(dir);
}

TEST(WindowPresenceTest, BackgroundWhenSentThereMinimisedOrOutOfFocusForAWhile) {
    constexpr double grace = WindowPresence::kFocusGraceSeconds;
    WindowPresence w;
    EXPECT_FALSE(w.background(100)) << "a new window counts as focused";
    w.setFocused(false, 10);
    EXPECT_FALSE(w.background(10 + grace / 2)) << "a glance at another window";
    EXPECT_TRUE(w.background(10 + grace));
    w.setFocused(false, 20);  // a repeated loss does not restart the grace
    EXPECT_TRUE(w.background(10 + grace));
    w.setFocused(true, 30);
    EXPECT_FALSE(w.background(30));
    w.setMinimised(true);
    EXPECT_TRUE(w.background(30));
    w.setMinimised(false);
    w.setSystemBackground(true);
    EXPECT_TRUE(w.background(30));
    w.setSystemBackground(false);
    EXPECT_FALSE(w.background(30));
}

}  // namespace
