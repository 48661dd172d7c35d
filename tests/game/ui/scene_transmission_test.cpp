// The launch scene's start-up: frame rate and sync, then the scene at build index 1 after 3.5 s
// of game time.
#include "game/ui/scene_transmission.h"

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/engine/engine_context.h"

namespace {

TEST(SceneTransmissionTest, LoadsBuildIndexOneAfterThreeAndAHalfSecondsOfGameTime) {
    testutil::EngineContext ctx;
    double loadedAt = -1;
    ctx.engine.scenes().add("Launch", 0, [](engine::Scene& s) {
        s.createObject("launch")->addComponent<Velmora_SceneTransmission>();
    });
    ctx.engine.scenes().add("Game", 1, [&](engine::Scene&) { loadedAt = engine::Time::time(); });
    engine::Application::setVSyncCount(1);
    ctx.engine.scenes().loadNow(ctx.scene(), 0);
    engine::Time::setTimeScale(0.5f);  // the launch puts it back to 1
    ctx.simulate(3.4);
    EXPECT_LT(loadedAt, 0);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    ctx.simulate(0.2);
    EXPECT_NEAR(loadedAt, 3.5, 1.5 / 60);
    EXPECT_EQ(ctx.engine.scenes().activeName(), "Game");
}

}  // namespace
