// End to end on the real Game scene: a scripted drag steers the hole through a small level; the
// trace shows every object swallowed and the chain won.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/core/scripted_input.h"
#include "engine/core/trace.h"
#include "game/game_fixture.h"

namespace {

TEST(PlayThroughTest, ADragSweepsTheLevelAndTheTraceShowsTheWin) {
    gametest::GameContext game;
    // Three kill boxes in a column ahead of the hole's start (level z -2.1).
    game.writeLevel("sweep",
                    "B,0.45@0.45@0.45,0@0.225@-0.6,0,0;B,0.45@0.45@0.45,0@0.225@0.6,0,0;"
                    "B,0.45@0.45@0.45,0@0.225@1.8,0,0;");
    const auto trace = std::filesystem::temp_directory_path() /
                       ("velmora-sweep-" + std::to_string(::getpid()) + ".jsonl");
    ASSERT_TRUE(engine::Trace::open(trace.string()));
    // Upwards on the screen moves the hole along the platform, away from the camera.
    game.engine.addInputSource(std::make_unique<engine::ScriptedInput>(
        engine::ScriptedInput::parse("10 drag 540 500 540 2000 240\n")));
    game.play("sweep");
    game.engine.simulate(12.0);
    engine::Trace::close();

    int fallen = 0;
    bool won = false;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "event" && j["name"] == "onObjectFallen") {
            const int layer = j["data"]["layer"];
            EXPECT_TRUE(layer == 9 || layer == 12) << "a kill object: " << layer;
            ++fallen;
        }
        if (j["kind"] == "event" && j["name"] == "onGameWin") won = true;
    }
    std::filesystem::remove(trace);
    EXPECT_EQ(fallen, 3);
    EXPECT_TRUE(won);
}

}  // namespace
