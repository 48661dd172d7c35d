// The autoplayer on the real Game scene, headless: it wins a level with a Save object in its way
// by dragging alone, waits out the slide to the next platform, plays the same for the same seed,
// and (as the autopilot) goes on through the popups after a win and after a loss.
#include "game/tools/autoplayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "game/core/brick.h"
#include "game/game_fixture.h"
#include "game/hole/player_controller.h"
#include "game/tools/press_on.h"
#include "game/ui/interface_controller.h"
#include "platform/ads/stand_in_ad_view.h"
#include "platform/promo/promo_package.h"
#include "platform/review/stand_in_review_sheet.h"
#include "scenes/game_scene.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using engine::Vec3;

// A Save box straight ahead of the hole's start (level z -2.1), Kill spheres behind and beside it.
constexpr const char* kDetour =
    "B,0.5@0.5@0.5,0@0.25@-0.5,0,1;S,0.5@0.5@0.5,0@0.25@1,0,0;"
    "S,0.5@0.5@0.5,-1.8@0.25@2.5,0,0;S,0.5@0.5@0.5,1.9@0.25@4.2,0,0;";
// A Save sphere where the hole waits: the level is lost at once.
constexpr const char* kTrap = "S,0.5@0.5@0.5,0@0.25@-2.1,0,1;S,0.5@0.5@0.5,0@0.25@3,0,0;";
constexpr const char* kSmall = "S,0.5@0.5@0.5,0.6@0.25@0.5,0,0;S,0.5@0.5@0.5,-0.8@0.25@2,0,0;";

// A Kill sphere in a tight ring of Save spheres: no way in keeps the rim clear, so no plan works.
constexpr const char* kWalledIn =
    "S,0.5@0.5@0.5,0@0.25@3,0,0;"
    "S,0.5@0.5@0.5,0.750@0.25@3.000,0,1;S,0.5@0.5@0.5,0.530@0.25@3.530,0,1;S,0.5@0.5@0.5,0.000@0."
    "25@3.750,0,1;S,0.5@0.5@0.5,-0.530@0.25@3.530,0,1;S,0.5@0.5@0.5,-0.750@0.25@3.000,0,1;S,0.5@0."
    "5@0.5,-0.530@0.25@2.470,0,1;S,0.5@0.5@0.5,-0.000@0.25@2.250,0,1;S,0.5@0.5@0.5,0.530@0.25@2."
    "470,0,1;";

class AutoplayerGame : public testing::Test {
protected:
    gametest::GameContext game;
    fs::path tracePath =
        fs::temp_directory_path() / ("velmora-autoplayer-" + std::to_string(::getpid()) + ".jsonl");
    Velmora_Autoplayer* player = nullptr;
    bool won = false, lost = false;

    void SetUp() override { ASSERT_TRUE(engine::Trace::open(tracePath.string())); }
    void TearDown() override {
        engine::Trace::close();
        fs::remove(tracePath);
    }

    Velmora_Autoplayer& autoplay(std::uint64_t seed, bool pressOn = false) {
        auto p = std::make_unique<Velmora_Autoplayer>(seed, Vec2(1080, 2340));
        if (pressOn) p->pressOn(std::make_unique<Velmora_PressOn>());
        player = p.get();
        game.engine.addInputSource(std::move(p));
        return *player;
    }
    void play(const std::string& chain) {
        Velmora_GameController& c = game.play(chain);
        c.onGameWin.add([this] { won = true; });
        c.onGameOver.add([this] { lost = true; });
    }
    Vec3 hole() const { return Velmora_PlayerController::Instance->hole->position(); }

    std::vector<nlohmann::json> traced(const std::string& kind, const std::string& name) {
        engine::Trace::close();
        std::vector<nlohmann::json> out;
        std::ifstream in(tracePath);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["kind"] == kind && j["name"] == name) out.push_back(std::move(j));
        }
        return out;
    }
};

TEST_F(AutoplayerGame, WinsAroundASaveObjectByDraggingAlone) {
    game.writeLevel("detour", kDetour);
    autoplay(7);
    play("detour");
    Velmora_Brick* saveBox = game.controller().velmoraLevel->saveBricks().front().get();
    ASSERT_NE(saveBox, nullptr);
    // The game puts the hole at the start of the level when it signals the level.
    while (!Velmora_PlayerController::Instance->inputEnabled()) game.engine.frame();
    Vec3 before = hole();
    Vec2 pointer = game.engine.input().pointerPosition();
    int moves = 0;
    for (int f = 0; f < 60 * 40 && !won && !lost; ++f) {
        game.engine.frame();
        const engine::InputState& in = game.engine.input();
        if (glm::length(hole() - before) > 1e-6f) {
            ++moves;
            // The hole goes only where a held finger drags it.
            ASSERT_TRUE(in.pointerHeld() && !in.pointerDown()) << "frame " << f;
            ASSERT_NE(in.pointerPosition(), pointer) << "frame " << f;
        }
        before = hole();
        pointer = in.pointerPosition();
    }
    EXPECT_TRUE(won);
    EXPECT_FALSE(lost);
    EXPECT_GT(moves, 60);
    EXPECT_GE(player->strokes(), 1);
    EXPECT_GT(player->closestSave(), 0.0f) << "the rim never touched the Save box";
    EXPECT_LT(player->closestSave(), 0.2f) << "it went round it, close by";
}

// When nothing goes down for a while the autoplayer stops following its plan and sweeps the
// platform, until the level ends one way or the other: it never holds the finger forever.
TEST_F(AutoplayerGame, WithoutProgressItSweepsThePlatformUntilTheLevelEnds) {
    game.writeLevel("walled", kWalledIn);
    autoplay(5);
    play("walled");
    for (int f = 0; f < 60 * 180 && !won && !lost; ++f) game.engine.frame();
    EXPECT_TRUE(won || lost) << "the level never ended";
    const auto sweeps = traced("autoplay", "sweep");
    ASSERT_FALSE(sweeps.empty());
    EXPECT_GT(sweeps.front()["time"].get<float>(), 15.0f) << "only after the plan made no progress";
}

TEST_F(AutoplayerGame, HandsOffWhileTheHoleSlidesToTheNextPlatform) {
    game.writeLevel("a", kSmall);
    game.writeLevel("b", kSmall);
    autoplay(3);
    play("a,b");
    int heldWhileDisabled = 0, disabledFrames = 0;
    bool wasEnabled = false;
    for (int f = 0; f < 60 * 40 && !won && !lost; ++f) {
        game.engine.frame();
        const bool enabled = Velmora_PlayerController::Instance->inputEnabled();
        // The frame input goes off the finger may still be down; it lifts on the next.
        if (!enabled && !wasEnabled && Velmora_GameController::instance->velmoraLevel->index == 1) {
            ++disabledFrames;
            heldWhileDisabled += game.engine.input().pointerHeld();
        }
        wasEnabled = enabled;
    }
    EXPECT_TRUE(won);
    EXPECT_GT(disabledFrames, 100) << "the slide takes 2.95 s";
    EXPECT_EQ(heldWhileDisabled, 0);
}

TEST_F(AutoplayerGame, TheSameSeedPlaysTheSameGame) {
    game.writeLevel("detour", kDetour);
    auto run = [&](std::uint64_t seed) {
        gametest::resetLaunchState();  // each run from a fresh launch
        gametest::GameContext fresh;
        fresh.writeLevel("detour", kDetour);
        auto p = std::make_unique<Velmora_Autoplayer>(seed, Vec2(1080, 2340));
        Velmora_Autoplayer* raw = p.get();
        fresh.engine.addInputSource(std::move(p));
        fresh.play("detour");
        std::vector<Vec3> path;
        bool done = false;
        fresh.controller().onGameWin.add([&] { done = true; });
        for (int f = 0; f < 60 * 40 && !done; ++f) {
            fresh.engine.frame();
            path.push_back(Velmora_PlayerController::Instance->hole->position());
        }
        return std::pair(path, raw->strokes());
    };
    const auto first = run(9), second = run(9);
    EXPECT_EQ(first.second, second.second);
    ASSERT_EQ(first.first.size(), second.first.size());
    EXPECT_TRUE(first.first == second.first) << "the hole took another way";
}

TEST_F(AutoplayerGame, TheAutopilotPressesNextAfterAWin) {
    game.writeLevel("small", kSmall);
    autoplay(5, true);
    play("small");
    const engine::Ref<Velmora_GameController> first = &game.controller();
    for (int f = 0; f < 60 * 30 && first; ++f) game.engine.frame();
    EXPECT_TRUE(won);
    EXPECT_FALSE(first) << "the next chain was loaded";
    const auto presses = traced("ui", "press");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0]["data"]["button"], "next") << "pressed through the interface";
}

TEST_F(AutoplayerGame, TheAutopilotSaysNoThanksAfterALossAndPlaysTheChainAgain) {
    game.writeLevel("trap", kTrap);
    autoplay(5, true);
    play("trap");
    const engine::Ref<Velmora_GameController> first = &game.controller();
    for (int f = 0; f < 60 * 20 && first; ++f) game.engine.frame();
    EXPECT_TRUE(lost);
    ASSERT_FALSE(first) << "the chain was restarted";
    game.engine.frame();
    EXPECT_EQ(Velmora_GameController::instance->levelNames, std::vector<std::string>{"trap"});
    const auto presses = traced("ui", "press");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0]["data"]["button"], "no thanks")
        << "never the continue button, it asks for a video";
}

// What comes together at the start of a level when the advertisement interval is short: the
// promotion card, an interstitial over it and the store's review sheet over both. Closing the
// sheet gives the input back while the interstitial still pauses the game, and the card holds
// nothing at all: each must still be seen and closed, from the top.
TEST_F(AutoplayerGame, ClosesStackedOverlaysFromTheTopAndPlaysOn) {
    game.writeLevel("small", kSmall);
    autoplay(5, true);
    play("small");
    const fs::path cache =
        fs::temp_directory_path() / ("velmora-stack-" + std::to_string(::getpid()));
    PromoPackage promos{cache.string()};
    PromoRecord record;
    record.m_Name = "Paper Peaks";
    record.m_PackageID = "org.example.peaks";
    record.m_ChanceWeight = 1;
    promos.addRecord(record, false);
    promos.showPromotionNow();
    engine::Scene& scene = game.engine.scene();
    auto* ad = scene.createObject("ads")->addComponent<StandInAdView>();
    ad->showFullScreen({});
    auto* review = scene.createObject("review")->addComponent<StandInReviewSheet>();
    review->open(nullptr);
    ASSERT_TRUE(promos.showing() && ad->fullScreenShowing() && review->showing());

    const auto upAnywhere = [&] {
        return promos.showing() || ad->fullScreenShowing() || review->showing();
    };
    for (int f = 0; f < 60 * 30 && upAnywhere(); ++f) game.engine.frame();
    EXPECT_FALSE(review->showing());
    EXPECT_FALSE(ad->fullScreenShowing()) << "the interstitial under the sheet was left up";
    EXPECT_FALSE(promos.showing()) << "the card under the interstitial was left up";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the game is still paused";
    for (int f = 0; f < 60 * 30 && !won; ++f) game.engine.frame();
    EXPECT_TRUE(won) << "the game went on after the overlays";
    fs::remove_all(cache);

    std::vector<std::string> pressed;
    for (const auto& p : traced("autopilot", "press")) pressed.push_back(p["data"]["button"]);
    ASSERT_GE(pressed.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(pressed.begin(), pressed.begin() + 3),
              (std::vector<std::string>{"review not now", "ad close", "close"}));
}

TEST(AutoplayerWithoutInterface, ReloadsTheGameAsTheNextButtonWould) {
    const fs::path root =
        fs::temp_directory_path() / ("velmora-bare-" + std::to_string(::getpid()));
    fs::create_directories(root / "Levels");
    std::ofstream(root / "Levels" / "small.txt") << kSmall;
    engine::Assets::setRoot(root.string());
    Velmora_GameConfig::CSV = "small";
    {
        engine::Engine engine;
        // A "hud canvas" already there makes the Game scene leave its interface out.
        engine.scenes().add("Game", 1, [](engine::Scene& s) {
            s.createObject("hud canvas");
            scenes::buildGame(s);
        });
        auto player = std::make_unique<Velmora_Autoplayer>(5, Vec2(1080, 2340));
        auto pressOn = std::make_unique<Velmora_PressOn>();
        const Velmora_PressOn* watcher = pressOn.get();
        player->pressOn(std::move(pressOn));
        engine.addInputSource(std::move(player));
        engine.scenes().loadNow(engine.scene(), "Game");
        engine.frame();
        ASSERT_EQ(Velmora_InterfaceController::Instance, nullptr);
        const engine::Ref<Velmora_GameController> first = Velmora_GameController::instance;
        bool won = false;
        first->onGameWin.add([&] { won = true; });
        for (int f = 0; f < 60 * 40 && first; ++f) engine.frame();
        EXPECT_TRUE(won);
        EXPECT_FALSE(first) << "the game was loaded again";
        EXPECT_EQ(watcher->standIns(), 1);
        EXPECT_EQ(watcher->presses(), 0);
    }
    fs::remove_all(root);
}

}  // namespace
