// Judging levels one by one: a level cleared, a level lost to a Save object, a level that
// cannot be cleared in time, names that are not levels, and the lines that report them.
#include "game/tools/autoplay_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "game/core/game_config.h"
#include "scenes/game_scene.h"

namespace {

namespace fs = std::filesystem;
using Result = Velmora_AutoplayRun::Result;

// Writes three small levels whose outcomes are known in advance, and counts the engines started so
// a test can tell whether a level was played at all.
class AutoplayRunTest : public testing::Test {
protected:
    fs::path root =
        fs::temp_directory_path() / ("velmora-autoplay-run-" + std::to_string(::getpid()));
    int engines = 0;

    void SetUp() override {
        fs::create_directories(root / "Levels");
        engine::Assets::setRoot(root.string());
        // Two Kill spheres ahead of the hole.
        level("clear", "S,0.5@0.5@0.5,0.5@0.25@0.5,0,0;S,0.5@0.5@0.5,-0.7@0.25@2.5,0,0;");
        // A Save sphere where the hole waits.
        level("trap", "S,0.5@0.5@0.5,0@0.25@-2.1,0,1;S,0.5@0.5@0.5,0@0.25@3,0,0;");
        // A Kill sphere fenced in by Save spheres: there is no way to it.
        std::string fenced = "S,0.4@0.4@0.4,0@0.2@2.5,0,0;";
        // The ring has radius 1.2 around the Kill sphere at (0, 2.5), one Save sphere every 30
        // degrees: i = 0 stands at (1.2, 2.5) and i = 3 at (0, 3.7). Neighbours are about 0.62
        // apart from centre to centre.
        for (int i = 0; i < 12; ++i) {
            const float a = 6.2831853f * i / 12;
            fenced += "S,0.5@0.5@0.5," + std::to_string(1.2f * std::cos(a)) + "@0.25@" +
                      std::to_string(2.5f + 1.2f * std::sin(a)) + ",0,1;";
        }
        level("fenced", fenced);
    }
    void TearDown() override { fs::remove_all(root); }
    void level(const std::string& name, const std::string& text) {
        std::ofstream(root / "Levels" / (name + ".txt")) << text;
    }
    // Builds a judge with seed 1 and a time limit in game seconds. The engines it asks for are
    // headless and keep their store in memory, so no progress is left on disk.
    Velmora_AutoplayRun run(float limit = Velmora_AutoplayRun::DefaultTimeLimit) {
        return Velmora_AutoplayRun(
            [this](std::uint64_t seed) {
                // Counted inside the factory, so the number rises only when an engine is really
                // requested.
                ++engines;
                auto e =
                    std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(),
                                                     engine::Engine::Options{":memory:", seed});
                e->scenes().add("Game", 1, scenes::buildGame);
                return e;
            },
            1, limit);
    }
};

TEST_F(AutoplayRunTest, AClearedLevelIsWonWithEveryKillObjectSwallowed) {
    const Result r = run().play("clear");
    EXPECT_TRUE(r.won) << r.why;
    EXPECT_EQ(r.swallowed, 2);
    EXPECT_EQ(r.kills, 2);
    EXPECT_GT(r.seconds, 0.5f);
    EXPECT_LT(r.seconds, 30.0f);
}

TEST_F(AutoplayRunTest, ASaveObjectFallingLosesTheLevelAtOnce) {
    const Result r = run().play("trap");
    EXPECT_FALSE(r.won);
    // The early end matters as much as the reason: the default time limit must not be waited out.
    EXPECT_EQ(r.why, "a Save object fell");
    EXPECT_LT(r.seconds, 3.0f);
}

TEST_F(AutoplayRunTest, ALevelNotClearedInTimeIsLost) {
    const Result r = run(2).play("fenced");
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.why, "out of time after 2 s");
    // The time may pass the limit by a few frames, as a level is stepped frame by frame.
    EXPECT_NEAR(r.seconds, 2.0f, 0.05f);
    EXPECT_EQ(r.swallowed, 0);
    EXPECT_EQ(r.kills, 1);
}

TEST_F(AutoplayRunTest, NamesThatAreNotLevelsAreLostWithoutBeingPlayed) {
    auto judge = run();
    // A chain is refused here although both of its names exist, because one call judges one level.
    for (const char* name : {"missing", "clear,trap", "../clear", "", "/etc/passwd"}) {
        const Result r = judge.play(name);
        EXPECT_FALSE(r.won) << name;
        EXPECT_EQ(r.why, "no such level") << name;
    }
    // Refusal comes before the factory is called, so bad names cost no engine start.
    EXPECT_EQ(engines, 0) << "nothing was started for them";
}

TEST_F(AutoplayRunTest, EachLevelPlaysTheSameAloneAsAfterOthers) {
    auto alone = run(8);
    const Result first = alone.play("clear");
    // Without a win the comparison below could hold for two runs that both failed.
    ASSERT_TRUE(first.won);
    auto after = run(8);
    after.play("trap");
    const Result later = after.play("clear");
    // Compared exactly, without a tolerance: a level played earlier by the same judge must not
    // shift the result by even one frame.
    EXPECT_EQ(first.seconds, later.seconds);
    EXPECT_EQ(first.swallowed, later.swallowed);
}

TEST(AutoplayRunReport, OneLinePerLevelAndASummary) {
    const std::vector<Result> results = {
        {"12", true, 31.25f, 14, 14, ""},
        {"37", false, 90.0f, 20, 22, "out of time after 90 s"},
        {"40", true, 58.0f, 30, 30, ""},
        {"zz", false, 0, 0, 0, "no such level"},
    };
    // Seconds are printed with one decimal, so 31.25 becomes 31.2. A lost level adds its reason
    // and the swallowed count, but the count is left out for "zz", which has no Kill objects.
    const char* lines[] = {
        "12 won 31.2 14",
        "37 lost 90.0 20 (out of time after 90 s; 20 of 22 swallowed)",
        "40 won 58.0 30",
        "zz lost 0.0 0 (no such level)",
    };
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(Velmora_AutoplayRun::line(results[i]), lines[i]);
    // The game time is 31.25 + 90 + 58 + 0 = 179.25, shown as 179, and 4 levels in 30 s make 8.0 a
    // minute. The slowest is chosen among the levels won: 37 ran for 90 s but was lost, so 40 is
    // named.
    EXPECT_EQ(Velmora_AutoplayRun::summary(results, 30),
              "autoplay: 2 of 4 won; lost: 37 zz; slowest 40 (58.0 s); 179 game s in 30.0 s real "
              "(8.0 levels/min)");
}

}  // namespace
