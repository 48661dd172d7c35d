/*
 * Exercises the hole's control from new game to level change: dragging within the platform's
 * limits, starting the game by touch, releasing and taking back bricks at the hole's mouth, and
 * the slide to the next platform. A rig wires the player to a hole, a rim marker, a detector and a
 * camera looking straight down. Tests feed it queued pointer input frame by frame and raise the
 * controller's and detector's events by hand. Input has to be enabled, here by a new-game event,
 * before drags or the mouth's entry do anything; losing or sliding turns it off again.
 */
#include "game/hole/player_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/common/layers.h"
#include "game/game_fixture.h"
#include "game/hole/object_detector.h"
#include "game/services/fake_services.h"
#include "game/themes/rotate.h"
#include "game/ui/interface_controller.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The distance from the hole's centre to the rim marker at scale 1; the limits on the platforms
// shrink by it.
constexpr float HoleRadius = 0.68f;
constexpr float HoleHeight = 0.05f;

// The hole control of the game scene over two platforms, the camera looking straight down so
// that pointer x drives world x and pointer y drives world z.
struct Rig {
    gametest::HoleContext ctx;
    gametest::PlatformParts first, second;
    Velmora_ObjectDetector* detector = nullptr;
    engine::Transform* hole = nullptr;
    Velmora_PlayerController* player = nullptr;

    // The screen size is a parameter because the drag gain depends on it, and the hole scale
    // because it is applied while the rig is being built, before a test could change it.
    explicit Rig(int width = 1000, int height = 2000, int holeScale = 100) : ctx(width, height) {
        engine::GameObject* cam = ctx.object("camera", Vec3(0, 10, 0));
        cam->transform().setEulerAngles(Vec3(90, 0, 0));
        ctx.build<engine::Camera>(cam, [](engine::Camera& c) { c.fieldOfView = 60; });
        first = ctx.platform(0);
        second = ctx.platform(Velmora_GameController::LevelGap);
        detector = ctx.build<Velmora_ObjectDetector>(ctx.object("gravity detector"));
        hole = &ctx.object("hole", Vec3(0, HoleHeight, 0))->transform();
        // A child of the hole, so scaling the hole moves the marker too and the radius taken from
        // it follows: at half size, 0.68 becomes 0.34.
        engine::Transform* rim =
            &ctx.object("rim", Vec3(HoleRadius, HoleHeight, 0), hole)->transform();
        player = ctx.build<Velmora_PlayerController>(ctx.object("player"),
                                                     [&](Velmora_PlayerController& p) {
                                                         p.hole = hole;
                                                         p.right = rim;
                                                         p.gravityDetector = detector;
                                                         p._holeScale = holeScale;
                                                     });
        ctx.frame();  // the controller subscribes before its first frame
    }

    void newGame() { ctx.controller->onNewGame.invoke(first.level); }

    /// Presses at `from`, moves to `to` in the next frame and releases in the one after; the
    /// hole's world displacement.
    Vec3 drag(Vec2 from, Vec2 to) {
        const Vec3 before = hole->position();
        ctx.press(from);
        ctx.frame();
        ctx.move(to);
        ctx.frame();
        ctx.release(to);
        ctx.frame();
        return hole->position() - before;
    }

    // The brick has a body but no collider, so physics does not report it to the detector; the
    // tests raise the mouth's events for it themselves. Being kinematic, it also stays where it is
    // until something frees it.
    engine::GameObject* brick(int layer) {
        engine::GameObject* o = ctx.object("brick", Vec3(0, 0.2f, 1));
        ctx.build<engine::Rigidbody>(o, [](engine::Rigidbody& b) { b.setKinematic(true); });
        o->setLayer(layer);
        return o;
    }
};

TEST(PlayerController, NewGamePlacesTheHoleBeforeTheLevelAndInsetsTheLimitsByItsRadius) {
    Rig rig;
    // Only z is expected to change. The x of 0.3 and the height are kept, so the hole starts in
    // front of the level wherever it stood sideways.
    rig.hole->setPosition(Vec3(0.3f, HoleHeight, 5));
    rig.newGame();
    EXPECT_FLOAT_EQ(rig.hole->position().x, 0.3f);
    EXPECT_FLOAT_EQ(rig.hole->position().y, HoleHeight);
    EXPECT_FLOAT_EQ(rig.hole->position().z, -Velmora_PlayerController::Offset);
    EXPECT_FLOAT_EQ(rig.player->holeRange(), HoleRadius);
    // The hole's centre may go only as far as keeps its rim on the platform: 1.28 - 0.68 = 0.6 to
    // each side and 2.4 - 0.68 = 1.72 forwards and back.
    EXPECT_FLOAT_EQ(rig.first.platform->horizontalLimit, 1.28f - HoleRadius);
    EXPECT_FLOAT_EQ(rig.first.platform->verticalLimit, 2.4f - HoleRadius);
    EXPECT_TRUE(rig.player->inputEnabled());
}

TEST(PlayerController, DragsBeyondThePlatformLeaveTheHoleOnTheEdge) {
    struct Case {
        const char* name;
        Vec2 to;
        Vec3 expected;
    };
    const float start = -Velmora_PlayerController::Offset;
    const float h = 1.28f - HoleRadius, v = 2.4f - HoleRadius;
    // 100 pixels across move the hole about 0.173, so the 1000 pixels to the right ask for about
    // 1.73 and are cut to 0.6. The last case asks for 0.173 and passes uncut. Each axis is limited
    // by itself: a sideways drag leaves z at its start.
    const Case cases[] = {
        {"right", {1500, 1000}, {h, HoleHeight, start}},
        {"left", {-500, 1000}, {-h, HoleHeight, start}},
        {"far", {500, 2500}, {0, HoleHeight, v}},
        {"near", {500, -500}, {0, HoleHeight, -v}},
        {"far right corner", {3000, 3000}, {h, HoleHeight, v}},
        {"a little right, inside", {600, 1000}, {0.17297414f, HoleHeight, start}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.newGame();
        rig.drag({500, 1000}, c.to);
        EXPECT_NEAR(rig.hole->position().x, c.expected.x, 1e-5f);
        EXPECT_FLOAT_EQ(rig.hole->position().y, c.expected.y);
        EXPECT_NEAR(rig.hole->position().z, c.expected.z, 1e-5f);
    }
}

TEST(PlayerController, TheDragGainFollowsTheScreenHeight) {
    // 100 pixels across and 100 up under a 60-degree camera, drag plane 7.49 ahead, gain 0.8 / H:
    // across 2 tan(30°) (W/H) 7.49 · 100 · 0.8 / H, up 2 tan(30°) 7.49 · 100 · 0.8 / H.
    struct Case {
        int width, height;
        float across, up;
    };
    // For the first row, across is 2 · 0.57735 · 0.5 · 7.49 · 100 · 0.8 / 2000 = 0.17297. Up lacks
    // the factor W/H = 0.5 and is twice that. The second screen is as wide but taller, and the
    // same pixels move the hole less in both directions.
    const Case cases[] = {
        {1000, 2000, 0.17297414f, 0.34594828f},
        {1000, 2500, 0.11070345f, 0.27675863f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Rig rig(c.width, c.height);
        rig.newGame();
        const Vec3 moved = rig.drag({450, 950}, {550, 1050});
        EXPECT_NEAR(moved.x, c.across, 1e-5f);
        EXPECT_FLOAT_EQ(moved.y, 0);
        EXPECT_NEAR(moved.z, c.up, 1e-5f);
        EXPECT_FLOAT_EQ(rig.player->touchMultiplier(),
                        Velmora_PlayerController::TouchConstant / float(c.height));
    }
}

TEST(PlayerController, TheSamePixelsMoveTheHoleAsFarAnywhereOnTheScreen) {
    Rig rig;
    rig.newGame();
    const Vec3 nearCorner = rig.drag({100, 200}, {160, 240});
    // Back to the centre, so that the second drag has room on all sides and is not shortened by a
    // limit.
    rig.hole->setPosition(Vec3(0, HoleHeight, 0));
    const Vec3 farCorner = rig.drag({850, 1800}, {910, 1840});
    EXPECT_NEAR(nearCorner.x, farCorner.x, 1e-5f);
    EXPECT_NEAR(nearCorner.z, farCorner.z, 1e-5f);
    // Guards against an empty pass, since two drags that moved nothing would agree as well.
    EXPECT_GT(nearCorner.x, 0);
}

TEST(PlayerController, ADragAcrossDisableAndEnableCountsOnlyTheMovementAfterIt) {
    Rig rig;
    rig.newGame();
    const Vec3 start = rig.hole->position();
    rig.ctx.press({500, 1000});
    rig.ctx.frame();
    rig.ctx.move({550, 1000});  // counted
    rig.ctx.frame();
    rig.player->disableInput();
    rig.ctx.move({700, 1000});  // ignored: input is off
    rig.ctx.frame();
    rig.player->enableInput();
    rig.ctx.move({750, 1000});  // counted from where the finger was when input came back
    rig.ctx.frame();
    // Two moves of 50 pixels count, each half of the 0.17297414 that 100 pixels give. Had the 150
    // pixels made while input was off counted too, the hole would have gone about 0.43, which is
    // still inside the limit of 0.6, so the limit could not hide the error.
    EXPECT_NEAR(rig.hole->position().x - start.x, 2 * 0.5f * 0.17297414f, 1e-5f);
}

TEST(PlayerController, HoleScaleIsAPercentOfTheSceneSizeAndNonPositiveMeansUnchanged) {
    struct Case {
        int holeScale;
        float scale;
    };
    for (const Case c : {Case{0, 1}, Case{-20, 1}, Case{50, 0.5f}, Case{100, 1}, Case{200, 2}}) {
        SCOPED_TRACE(c.holeScale);
        Rig rig(1000, 2000, c.holeScale);
        // The scale is in place after the rig's first frame, without a new game; the radius is
        // read only after one.
        EXPECT_FLOAT_EQ(rig.hole->localScale().x, c.scale);
        EXPECT_FLOAT_EQ(rig.hole->localScale().z, c.scale);
        rig.newGame();
        EXPECT_NEAR(rig.player->holeRange(), HoleRadius * c.scale, 1e-6f);
    }
}

TEST(PlayerController, TheStartFlagMakesTouchDownsStartTheGame) {
    struct Case {
        const char* name;
        std::function<void(Velmora_PlayerController&)> arm;
        int starts;
    };
    // The three drags below make three touch-downs. With the flag up each of them starts the game,
    // so the count is 3. Onclick leaves the flag up for one more frame, which is the frame of the
    // first touch-down, so only that one counts.
    const Case cases[] = {
        {"flag down", [](Velmora_PlayerController&) {}, 0},
        {"flag up: every touch-down", [](Velmora_PlayerController& p) { p._gameStarted = 1; }, 3},
        {"tap to play", [](Velmora_PlayerController& p) { p.TapToPlay(); }, 3},
        {"onclick lowers the flag after the first frame",
         [](Velmora_PlayerController& p) {
             p._gameStarted = 1;
             p.Onclick();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.newGame();
        int starts = 0;
        rig.ctx.controller->onGameStarted.add([&starts] { ++starts; });
        c.arm(*rig.player);
        // Opened after arming, so that only lines written during the drags are counted; each start
        // has to write exactly one "now".
        engine::LogCapture log;
        for (int i = 0; i < 3; ++i) rig.drag({500, 1000}, {510, 1000});
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "now"), c.starts);
    }
}

TEST(PlayerController, TapToPlayClosesThePromotionAndSlidesTheMenuButtonsAway) {
    // The run without an interface shows that tapping works when there is no menu to slide away.
    for (const bool withInterface : {false, true}) {
        SCOPED_TRACE(withInterface);
        FakeServices services;
        Rig rig;
        engine::RectTransform* settings = nullptr;
        if (withInterface) {
            engine::GameObject* button = rig.ctx.object("settings button");
            settings = button->addComponent<engine::RectTransform>();
            rig.ctx.build<Velmora_InterfaceController>(
                rig.ctx.object("interface"),
                [&](Velmora_InterfaceController& i) { i.settingsButton = button; });
            rig.ctx.frame();
        }
        rig.newGame();
        rig.player->TapToPlay();
        EXPECT_EQ(rig.player->_gameStarted, 1);
        EXPECT_GE(services.promo.closed, 1);
        // Gives the slide time to finish; the button has to rest at its full distance, not
        // somewhere on the way.
        rig.ctx.simulate(0.4);
        if (settings) {  // only the run with an interface has buttons to slide
            EXPECT_FLOAT_EQ(settings->anchoredPosition.x,
                            Velmora_InterfaceController::AnimDistance);
        }
    }
}

TEST(PlayerController, TouchesWhileInputIsOffNeitherMoveNorStart) {
    Rig rig;
    rig.newGame();
    // The flag is raised so that only the disabled input can be what keeps a touch from starting
    // the game.
    rig.player->_gameStarted = 1;
    int starts = 0;
    rig.ctx.controller->onGameStarted.add([&starts] { ++starts; });
    rig.player->disableInput();
    EXPECT_EQ(rig.drag({500, 1000}, {700, 1200}), Vec3(0));
    EXPECT_EQ(starts, 0);
}

TEST(PlayerController, TheHolesMouthReleasesBricksThreeLayersUpAndTakesThemBack) {
    struct Case {
        int layer, entered, left;
        bool freed;
    };
    // Layer 9 goes to 12 on entry and back to 9 on exit; 10 goes to 13 and back. A brick already
    // on 12 or 13 is left alone by entry but still brought down by exit. Exit changes only the
    // layer: a freed body stays freed.
    const Case cases[] = {
        {9, 12, 9, true},    {10, 13, 10, true},  {0, 0, 0, false},
        {8, 8, 8, false},    {11, 11, 11, false}, {12, 12, 9, false},
        {13, 13, 10, false}, {14, 14, 14, false}, {15, 15, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        Rig rig;
        rig.newGame();
        engine::GameObject* brick = rig.brick(c.layer);
        rig.detector->onObjectTriggerEnter.invoke(brick);
        EXPECT_EQ(brick->layer(), c.entered);
        EXPECT_EQ(!brick->getComponent<engine::Rigidbody>()->isKinematic(), c.freed);
        rig.detector->onObjectTriggerExit.invoke(brick);
        EXPECT_EQ(brick->layer(), c.left);
        EXPECT_EQ(!brick->getComponent<engine::Rigidbody>()->isKinematic(), c.freed);
    }
}

TEST(PlayerController, InBonusModeTheMouthAlsoStopsAReleasedObjectSpinning) {
    for (const Velmora_GameMode mode : {Velmora_GameMode::Normal, Velmora_GameMode::Bonus}) {
        SCOPED_TRACE(int(mode));
        Rig rig;
        // Set once the rig stands, and before anything enters the mouth, which is where the mode
        // makes a difference.
        Velmora_GameConfig::Mode = mode;
        rig.newGame();
        engine::GameObject* brick = rig.brick(int(Velmora_Layers::KillBrick));
        brick->addComponent<Velmora_Rotate>();
        engine::GameObject* border = rig.brick(int(Velmora_Layers::Border));
        border->addComponent<Velmora_Rotate>();
        rig.detector->onObjectTriggerEnter.invoke(brick);
        rig.detector->onObjectTriggerEnter.invoke(border);
        // Removed components go at the end of the frame, so one has to run before looking for
        // them.
        rig.ctx.frame();
        EXPECT_EQ(brick->getComponent<Velmora_Rotate>() == nullptr,
                  mode == Velmora_GameMode::Bonus);
        EXPECT_NE(border->getComponent<Velmora_Rotate>(), nullptr) << "not a brick: left alone";
    }
}

TEST(PlayerController, WithInputOffTheMouthReleasesNothingButStillTakesBricksBack) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> stop;
    };
    // Three ways to lose control with the same effect on the mouth: its entry stops working while
    // its exit goes on, so a brick caught at that moment does not stay on its fallen layer.
    const Case cases[] = {
        {"disableInput", [](Rig& r) { r.player->disableInput(); }},
        {"game over", [](Rig& r) { r.ctx.controller->onGameOver.invoke(); }},
        {"sliding", [](Rig& r) { r.ctx.controller->onNextLevel.invoke(r.second.level); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.newGame();
        // One brick for each direction: this one is already on a fallen layer and must come back,
        // while the other waits and must be neither moved to another layer nor freed.
        engine::GameObject* released = rig.brick(int(Velmora_Layers::SaveFallen));
        engine::GameObject* waiting = rig.brick(int(Velmora_Layers::KillBrick));
        c.stop(rig);
        EXPECT_FALSE(rig.player->inputEnabled());
        rig.detector->onObjectTriggerEnter.invoke(waiting);
        rig.detector->onObjectTriggerExit.invoke(released);
        EXPECT_EQ(waiting->layer(), int(Velmora_Layers::KillBrick));
        EXPECT_TRUE(waiting->getComponent<engine::Rigidbody>()->isKinematic());
        EXPECT_EQ(released->layer(), int(Velmora_Layers::SaveBrick));
    }
}

TEST(PlayerController, TheSlideEndsOnTheNextPlatformAndGivesControlBackAfter2_95Seconds) {
    Rig rig;
    rig.newGame();
    // Moves the hole about 0.173 sideways; from the centre line, the first stage of the slide
    // would have nothing to do and could not be seen working.
    rig.drag({500, 1000}, {600, 1000});  // off the centre line
    ASSERT_GT(rig.hole->position().x, 0.1f);
    rig.ctx.controller->onNextLevel.invoke(rig.second.level);
    EXPECT_FALSE(rig.player->inputEnabled());
    // The level switches at the start of the slide, not on arrival.
    EXPECT_EQ(rig.player->velmoraLevel(), rig.second.level);

    rig.ctx.simulate(1.02);  // the sideways stage is over, the hole is on the centre line
    EXPECT_NEAR(rig.hole->position().x, 0, 1e-5f);
    // The tolerance is wide because the forward stage may already have begun by now.
    EXPECT_NEAR(rig.hole->position().z, -Velmora_PlayerController::Offset, 0.2f);

    // Runs on to 2.9 s after the event, with input still off; the 0.1 s that follow take it to 3.0
    // s, past the moment when control returns.
    rig.ctx.simulate(2.9 - 1.02);
    EXPECT_FALSE(rig.player->inputEnabled());
    rig.ctx.simulate(0.1);
    EXPECT_TRUE(rig.player->inputEnabled());
    EXPECT_FALSE(rig.detector->onObjectTriggerEnter.empty());
    const Vec3 arrived = rig.hole->position();
    EXPECT_NEAR(arrived.x, 0, 1e-5f);
    EXPECT_FLOAT_EQ(arrived.y, HoleHeight);
    EXPECT_NEAR(arrived.z, Velmora_GameController::LevelGap - Velmora_PlayerController::Offset,
                1e-4f);
    // The new platform limits the hole now.
    rig.drag({500, 1000}, {500, 3000});
    // 2000 pixels up ask for about 6.9, far more than the platform holds, so the hole stops 2.4 -
    // 0.68 = 1.72 beyond the new platform's centre.
    EXPECT_NEAR(rig.hole->position().z, Velmora_GameController::LevelGap + 2.4f - HoleRadius,
                1e-4f);
}

TEST(PlayerController, LosingStopsTheHoleAndDisarmsOnlyTheMouthsEntry) {
    Rig rig;
    rig.newGame();
    rig.ctx.controller->onGameOver.invoke();
    EXPECT_FALSE(rig.player->inputEnabled());
    EXPECT_TRUE(rig.detector->onObjectTriggerEnter.empty());
    // The exit handler has to survive a loss, or bricks over the mouth at that moment would keep
    // their fallen layer.
    EXPECT_FALSE(rig.detector->onObjectTriggerExit.empty());
    EXPECT_EQ(rig.drag({500, 1000}, {700, 1000}), Vec3(0));
}

TEST(PlayerController, EnablingReplacesWhateverTheMouthHeld) {
    Rig rig;
    int foreign = 0;
    // Attached before the new game, whose enabling of input has to throw it out. A size of 1
    // afterwards also shows that the player's own handler was not added twice.
    rig.detector->onObjectTriggerEnter.add([&foreign](engine::GameObject*) { ++foreign; });
    rig.newGame();
    engine::GameObject* brick = rig.brick(int(Velmora_Layers::KillBrick));
    rig.detector->onObjectTriggerEnter.invoke(brick);
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(rig.detector->onObjectTriggerEnter.size(), 1u);
    EXPECT_EQ(rig.detector->onObjectTriggerExit.size(), 1u);
}

TEST(PlayerController, MissingSceneReferencesAreReportedNotFollowed) {
    gametest::HoleContext ctx;
    // Opened before the player exists, so that messages from its start-up are caught as well.
    engine::LogCapture log;
    auto* player = ctx.build<Velmora_PlayerController>(ctx.object("player"));
    ctx.frame();
    auto parts = ctx.platform(0);
    ctx.controller->onNewGame.invoke(parts.level);
    ctx.controller->onNextLevel.invoke(parts.level);
    ctx.press({10, 10});
    ctx.frame();
    ctx.move({500, 500});
    ctx.frame();
    player->TapToPlay();
    // Null stands for an object that is no longer there; both handlers have to return without
    // touching it.
    player->handleObjectTouched(nullptr);
    player->handleObjectUnTouched(nullptr);
    // Outlasts the 2.95 s of a slide: even with no hole to move, the level change has to end and
    // give input back.
    ctx.simulate(3.5);
    EXPECT_TRUE(log.contains("no hole"));
    EXPECT_TRUE(log.contains("no main camera"));
    EXPECT_TRUE(log.contains("no gravity detector"));
    EXPECT_TRUE(player->inputEnabled());
}

}  // namespace
