/*
 * Checks how the camera rig follows the game: it raises the controller's signals for a new game, a
 * next level and a lost game, then steps simulated time and compares the rig's position, rotation
 * and children. Every test starts from a `DroneRig`, which builds the scene, lets the drone
 * subscribe and starts a game on the first platform. Screen size and game mode are chosen before
 * the rig is built, because its constructor already runs the drone's start. Distances are tested
 * with small tolerances, but rotations after a shake must match exactly.
 */
#include "game/motion/drone.h"

#include <gtest/gtest.h>

#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "game/common/theme.h"
#include "game/core/constants.h"
#include "game/game_fixture.h"
#include "game/themes/player_options.h"

namespace {

using engine::Vec3;

// Distance along z from one platform to the next, so platform i stands at i times this value.
constexpr float Gap = Velmora_GameController::LevelGap;

// The camera rig of the game scene: `camera` carries the main camera, a holder and the
// backgrounds, over a chain of three platforms.
struct DroneRig {
    gametest::HoleContext ctx;
    engine::GameObject* rig = nullptr;
    engine::Camera* main = nullptr;
    engine::GameObject* holder = nullptr;
    engine::GameObject* bg = nullptr;
    engine::GameObject* defaultbg = nullptr;
    gametest::PlatformParts platforms[3];
    Velmora_Drone* drone = nullptr;

    explicit DroneRig(int width = 1080, int height = 2340) : ctx(width, height) {
        rig = ctx.object("camera");
        // The resting turn is not the identity, so a shake that ended by clearing the rotation
        // would not pass for one that restores it.
        rig->transform().setEulerAngles(Vec3(0, 10, 0));
        engine::GameObject* eye =
            ctx.object("main camera", Vec3(0, 2.8f, -2.3f), &rig->transform());
        eye->transform().setLocalEulerAngles(Vec3(55, 0, 0));
        // The camera starts with the wider field of view, so reading 35.8 later proves that the
        // drone changed it.
        main = ctx.build<engine::Camera>(eye, [](engine::Camera& c) { c.fieldOfView = 40.5f; });
        holder = ctx.object("camHolder", Vec3(0, 1, 0));
        bg = ctx.object("bg", Vec3(0, 0, 30));
        defaultbg = ctx.object("defaultbg", Vec3(0, 0, 40));
        // Starts hidden, so finding it active later shows that the drone switched it on.
        defaultbg->setActive(false);
        for (int i = 0; i < 3; ++i) platforms[i] = ctx.platform(Gap * float(i));
        drone = ctx.build<Velmora_Drone>(ctx.object("drone"), [&](Velmora_Drone& d) {
            d.camera = rig;
            d.camHolder = holder;
            d.bg = bg;
            d.defaultbg = defaultbg;
        });
        // The drone has to be subscribed before the signal is raised; a new game announced earlier
        // would not reach it and the rig would stay where it was built.
        ctx.frame();  // subscribes
        ctx.controller->onNewGame.invoke(platforms[0].level);
    }

    // Where the rig should rest for platform i: the platform's position plus the drone's fixed
    // flying offset.
    Vec3 target(int i) const { return Vec3(0, 0, Gap * float(i)) + Velmora_Drone::FlyOffset; }
    Vec3 at() const { return rig->transform().position(); }
};

TEST(Drone, FiveByNineAndWiderScreensGetTheNarrowFieldOfView) {
    struct Case {
        int width, height;
        float fieldOfView;
    };
    // 1000 by 1800 is exactly 5:9 and counts as wide; one pixel less in width, 999, falls on the
    // other side. The limit is therefore inclusive.
    for (const Case c : {Case{1000, 1800, 35.8f}, Case{1200, 1800, 35.8f}, Case{999, 1800, 40.5f},
                         Case{1080, 2340, 40.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        DroneRig r(c.width, c.height);
        EXPECT_FLOAT_EQ(r.main->fieldOfView, c.fieldOfView);
    }
}

TEST(Drone, TheFirstLevelPlacesTheRigAboveItsPlatformAtOnce) {
    DroneRig r;
    EXPECT_EQ(r.at(), r.target(0));
    // A new game moves the rig within the signal itself, even across two platforms, with no frame
    // in between. Only a next level makes it fly.
    r.ctx.controller->onNewGame.invoke(r.platforms[2].level);
    EXPECT_EQ(r.at(), r.target(2));
}

TEST(Drone, TheFlightWaitsASecondAndArrives2_95SecondsAfterTheLevelChange) {
    DroneRig r;
    r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
    // The holder joins the rig as soon as the level changes, before the wait is over, so it is
    // carried along for the whole flight.
    EXPECT_EQ(r.holder->transform().parent(), &r.rig->transform());
    // The wait of 1 s and the flight of 1.95 s add up to 2.95 s. The rig has not moved at 0.98 s,
    // is still short of its target at 2.9 s and has arrived by 3 s.
    r.ctx.simulate(0.98);
    EXPECT_EQ(r.at(), r.target(0));
    r.ctx.simulate(1.92);  // 2.9 s after the change
    EXPECT_GT(glm::length(r.at() - r.target(1)), 0.1f);
    EXPECT_LT(r.at().z, r.target(1).z);
    r.ctx.simulate(0.1);
    EXPECT_NEAR(glm::length(r.at() - r.target(1)), 0, 1e-4f);
}

TEST(Drone, TwoLevelChangesWithinTheWaitBothFlyToTheNewerPlatform) {
    DroneRig r;
    r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
    r.ctx.simulate(0.5);
    // The second change comes while the first is still waiting. The first flight picks its
    // destination when its wait ends, so it already heads for the third platform.
    r.ctx.controller->onNextLevel.invoke(r.platforms[2].level);
    r.ctx.simulate(0.95);
    // Only the first flight runs yet, 0.45 s of 1.95 into it: a fifth of the way to the third
    // platform is past any point a flight to the second could have reached.
    const float fifth = r.target(0).z + 0.2f * (r.target(2).z - r.target(0).z);
    EXPECT_GT(r.at().z, fifth);
    // The second flight waits until 1.5 s and lands at 3.45 s. This runs to 4.45 s, so both are
    // over and the rig must not have been pulled away from the target.
    r.ctx.simulate(3.0);
    EXPECT_NEAR(glm::length(r.at() - r.target(2)), 0, 1e-4f);
}

TEST(Drone, WithTheDefaultThemeTheBackgroundRidesAlongInEveryMode) {
    for (const Velmora_GameMode mode : {Velmora_GameMode::Normal, Velmora_GameMode::Bonus}) {
        SCOPED_TRACE(int(mode));
        Velmora_GameConfig::Mode = mode;
        DroneRig r;
        EXPECT_EQ(r.bg->transform().parent(), &r.rig->transform());
        EXPECT_TRUE(r.defaultbg->activeSelf());
        // The offset is taken before the flight and compared after it, which shows that the
        // background kept its place relative to the rig all the way.
        const Vec3 behind = r.bg->transform().position() - r.at();
        r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
        r.ctx.simulate(3.1);
        EXPECT_NEAR(glm::length(r.bg->transform().position() - r.at() - behind), 0, 1e-4f);
        int backgrounds = 0;
        for (engine::GameObject* root : r.ctx.scene().roots())
            if (root->name == "bg") ++backgrounds;
        EXPECT_EQ(backgrounds, 0);  // the one background is under the rig, no clone at the root
        // Calling the handler directly with another theme leaves the default background shown and
        // the other one still under the rig.
        r.drone->handleThemeChanged(int(Velmora_Theme::Space));
        EXPECT_TRUE(r.defaultbg->activeSelf());
        EXPECT_EQ(r.bg->transform().parent(), &r.rig->transform());
    }
}

TEST(Drone, LosingANormalGameReleasesTheHolderAndShakesTheRigBackToItsExactTurn) {
    DroneRig r;
    r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
    // Lets the flight finish first, so that the rotation and position recorded next are the
    // resting ones the shake has to come back to.
    r.ctx.simulate(3.1);
    const engine::Quat turn = r.rig->transform().localRotation();
    const Vec3 held = r.holder->transform().position();
    r.ctx.controller->onGameOver.invoke();
    // The holder moves up to the rig's own parent and keeps its world position, so the shake that
    // follows does not move it.
    EXPECT_EQ(r.holder->transform().parent(), r.rig->transform().parent());
    EXPECT_EQ(r.holder->transform().position(), held);

    r.ctx.simulate(0.1);
    EXPECT_FALSE(r.rig->transform().localRotation() == turn);
    // The swing is about the rig's forward axis: forward itself stays put.
    EXPECT_NEAR(glm::length(r.rig->transform().forward() - turn * Vec3(0, 0, 1)), 0, 1e-4f);
    // At 0.45 s after the loss the shake is over. The comparison is exact, so the last step has to
    // restore the saved rotation and not merely come close to it.
    r.ctx.simulate(0.35);
    EXPECT_TRUE(r.rig->transform().localRotation() == turn);
    EXPECT_EQ(r.at(), r.target(1));
}

TEST(Drone, LosingABonusGameReleasesTheHolderWithoutAShake) {
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    DroneRig r;
    r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
    const engine::Quat turn = r.rig->transform().localRotation();
    r.ctx.controller->onGameOver.invoke();
    EXPECT_EQ(r.holder->transform().parent(), nullptr);
    // Compares on every frame, since a shake that had already swung back would go unnoticed in a
    // single check at the end.
    for (int i = 0; i < 30; ++i) {
        r.ctx.frame();
        ASSERT_TRUE(r.rig->transform().localRotation() == turn);
    }
}

// Reduced motion: the same flight in half the time, and a lost game without the shake.
TEST(Drone, WithReducedMotionTheFlightIsShorterAndALossDoesNotShake) {
    DroneRig r;
    // Set after the rig is built, so the option has to be read when a flight or a loss begins, not
    // once at the start.
    engine::Prefs::setInt(Velmora_PlayerOptions::ReduceMotionKey, 1);
    r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
    // Only the flight is shortened, not the wait of 1 s. Half of 1.95 s makes the arrival due at
    // 1.975 s: this stops at about 1.86 s, and the next 0.15 s passes the landing.
    r.ctx.simulate(0.98 + Velmora_Constants::flyTime * Velmora_PlayerOptions::ReducedFlightShare -
                   0.1);
    EXPECT_GT(glm::length(r.at() - r.target(1)), 0.01f) << "still on its way";
    r.ctx.simulate(0.15);
    EXPECT_NEAR(glm::length(r.at() - r.target(1)), 0, 1e-4f) << "arrived in half the time";
    const engine::Quat turn = r.rig->transform().localRotation();
    r.ctx.controller->onGameOver.invoke();
    for (int i = 0; i < 30; ++i) {
        r.ctx.frame();
        ASSERT_TRUE(r.rig->transform().localRotation() == turn);
    }
}

}  // namespace
