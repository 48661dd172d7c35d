// The real Game scene swallows what reaches the hole at once: an object whose centre is over the
// opening tips in, one on the rim is drawn in, a tall one does not stand in the shaft, and one
// on the rim of a hole that moves away is not left behind. Each is counted within 0.6 s of the
// hole releasing it (the autoplayer's levels are measured by velmora-fall-latency).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/game_fixture.h"
#include "game/hole/player_controller.h"

namespace {

// Level units: the hole waits at z = -2.1 and its opening's radius is 0.68.
struct Case {
    const char* name;
    const char* row;  // the object at the hole
    float holeSpeed;  // m/s along x once released, as a finger dragging away
};

TEST(SwallowTest, WhatReachesTheHoleIsCountedAtOnce) {
    const Case cases[] = {
        {"ball, centre over the opening near its edge", "S,0.3@0.3@0.3,0.55@0.15@-2.1,0,0;", 0},
        {"cube on the rim, centre just outside", "B,0.3@0.3@0.3,0.72@0.15@-2.1,0,0;", 0},
        {"tall cylinder near the edge", "C,0.3@1.2@0.3,0.5@0.6@-2.1,0,0;", 0},
        {"ball on the rim of a hole moving away", "S,0.3@0.3@0.3,-0.72@0.15@-2.1,0,0;", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gametest::GameContext game;
        // A second Kill object far away keeps the level going after the first falls.
        game.writeLevel("t", std::string(c.row) + "B,0.3@0.3@0.3,2@0.15@4,0,0;");
        auto& controller = game.play("t");
        double fellAt = -1;
        controller.onObjectFallen.add([&](engine::GameObject*) {
            if (fellAt < 0) fellAt = engine::Time::time();
        });
        game.engine.frame();  // the first level's signal places the hole and arms it
        const double start = engine::Time::time();
        engine::Transform* hole = Velmora_PlayerController::Instance->hole;
        while (fellAt < 0 && engine::Time::time() - start < 3) {
            if (c.holeSpeed > 0)
                hole->setPosition(hole->position() + engine::Vec3(c.holeSpeed / 60.0f, 0, 0));
            game.engine.frame();
        }
        ASSERT_GE(fellAt, 0) << "never counted";
        EXPECT_LE(fellAt - start, 0.6) << "counted after " << fellAt - start << " s";
    }
}

}  // namespace
