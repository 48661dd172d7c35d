// The chain and the rules of play on the real Game scene: building, level changes, winning,
// losing, continue, skip, restart, the bonus schedule and the countdown label.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/label.h"
#include "game/common/layers.h"
#include "game/core/brick.h"
#include "game/core/game_data.h"
#include "game/core/platform.h"
#include "game/core/prefs_manager.h"
#include "game/game_fixture.h"
#include "game/hole/drop.h"
#include "game/hole/object_detector.h"
#include "game/hole/player_controller.h"
#include "game/ui/coin_master.h"

namespace {

using gametest::GameContext;

// Two kill boxes far from the hole's start, so nothing falls unless the test says so.
constexpr const char* kTwoKills = "B,0.5@0.5@0.5,-2@0.25@4,0,0;B,0.5@0.5@0.5,2@0.25@4,0,0;";
// One Kill box and one Save object: a single kill fall empties the list and wins, while a save
// fall loses.
constexpr const char* kKillAndSave = "B,0.5@0.5@0.5,-2@0.25@4,0,0;S,0.5@0.5@0.5,2@0.25@4,0,1;";

// The tests drive the real scene but mostly report falls by hand through fall(), so the rules can
// be checked without steering the hole. What the controller signals is gathered in events, in
// order.
class GameControllerTest : public ::testing::Test {
protected:
    GameContext game;
    std::vector<std::string> events;

    void SetUp() override {
        game.writeLevel("a", kTwoKills);
        game.writeLevel("b", kKillAndSave);
        game.writeLevel("c", kTwoKills);
    }
    // The listeners hang on this one controller. A new play() makes a new controller, so a test
    // that plays again must listen again, and before the next frame, because that frame raises the
    // first "new0".
    void listen(Velmora_GameController& c) {
        c.onNewGame.add(
            [this](Velmora_Level* l) { events.push_back("new" + std::to_string(l->index)); });
        c.onNextLevel.add(
            [this](Velmora_Level* l) { events.push_back("next" + std::to_string(l->index)); });
        c.onGameWin.add([this] { events.push_back("win"); });
        c.onGameOver.add([this] { events.push_back("over"); });
    }
    // Swallows an object through the fall detector, as the physics would report it.
    void fall(engine::GameObject* o) { game.controller().detector->onObjectTriggerEnter.invoke(o); }
    // The index counts in the list as it stands now. A fallen brick leaves the list, so kill(c, 0)
    // called twice yields two different objects. The list must not be empty.
    engine::GameObject* kill(Velmora_GameController& c, int i = 0) {
        return &c.velmoraLevel->killBricks()[i]->gameObject();
    }
    // Works only on a level with a Save object, such as "b"; on "a" and "c" the list has no first
    // entry.
    engine::GameObject* save(Velmora_GameController& c) {
        return &c.velmoraLevel->saveBricks()[0]->gameObject();
    }
    // The level must be built: levelAt gives null for a platform that is gone or not there yet,
    // which standing() checks for and this does not.
    Velmora_Platform* platform(Velmora_GameController& c, int i) {
        return c.levelAt(i)->velmoraPlatform;
    }
};

TEST_F(GameControllerTest, ChainPlatformsStandOneGapApartAndTheEndsAreShaped) {
    auto& c = game.play("a,b,c");
    // Stops the test here if the chain is shorter, since the loop below follows levelAt(i) without
    // a null check.
    ASSERT_EQ(Velmora_GameController::count, 3);
    for (int i = 0; i < 3; ++i) {
        // Place follows from the index alone: 0, 14.174 and 28.348 for the three platforms.
        EXPECT_NEAR(platform(c, i)->transform().localPosition().z, 14.174f * i, 1e-4f);
        EXPECT_EQ(c.levelAt(i)->gameObject().name, "level" + std::to_string(i));
    }
    Velmora_Platform* first = platform(c, 0);
    EXPECT_TRUE(first->kapak->activeSelf());
    EXPECT_FALSE(first->frontBlock->activeSelf());
    EXPECT_TRUE(first->backBlock->activeSelf());
    EXPECT_TRUE(first->road->activeSelf());
    EXPECT_FALSE(first->backRoad->activeSelf());
    Velmora_Platform* middle = platform(c, 1);
    // Joined on both sides: the road on, nothing closing either end or lying under the road.
    EXPECT_TRUE(middle->road->activeSelf());
    EXPECT_FALSE(middle->frontBlock->activeSelf() || middle->backBlock->activeSelf() ||
                 middle->kapak->activeSelf());
    EXPECT_TRUE(middle->door);
    Velmora_Platform* last = platform(c, 2);
    EXPECT_FALSE(last->door) << "the last platform's door is gone";
    EXPECT_TRUE(last->frontBlock->activeSelf());
    EXPECT_FALSE(last->backBlock->activeSelf());
    EXPECT_FALSE(last->road->activeSelf());
}

// Which of a chain's platforms stand in the scene: -1 gone or never built, 0 built but inactive,
// 1 active.
std::vector<int> standing(Velmora_GameController& c, int names) {
    std::vector<int> out;
    for (int i = 0; i < names; ++i) {
        Velmora_Level* l = c.levelAt(i);
        // The null test has to come first, since the platform is reached through the level.
        out.push_back(!l ? -1 : l->velmoraPlatform->gameObject().activeSelf() ? 1 : 0);
    }
    return out;
}

// A long chain is built as it is played: the platform just left, the one in play and the next
// stand active, the one after the next waits inactive, and those further behind are removed.
// Platforms built late stand where they always did and are shaped by their place in the chain.
TEST_F(GameControllerTest, ALongChainBuildsThePlatformsAroundTheLevelInPlayOnly) {
    auto& c = game.play("a,a,a,a,a,a");
    EXPECT_EQ(Velmora_GameController::count, 6);
    // Every name of the chain has its slot from the start, built or not; an unbuilt one is null,
    // so size() says nothing about what stands in the scene.
    EXPECT_EQ(c.levels.size(), 6u);
    EXPECT_EQ(standing(c, 6), (std::vector<int>{1, 1, 0, -1, -1, -1}));
    game.engine.frame();
    // One row for each level cleared. After the second, level 2 is in play: platform 0 is removed,
    // 1 to 3 are active and 4 waits inactive. In the last row no platform is left to wait.
    const std::vector<std::vector<int>> after = {
        {1, 1, 1, 0, -1, -1}, {-1, 1, 1, 1, 0, -1}, {-1, -1, 1, 1, 1, 0}, {-1, -1, -1, 1, 1, 1}};
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        // kill() looks in the level in play, so the same two lines clear a different platform on
        // each round. Both boxes must fall before the chain moves on.
        fall(kill(c, 0));
        fall(kill(c, 0));
        game.engine.simulate(2.0);  // through the flight, falls armed again
        ASSERT_EQ(c.velmoraLevel, c.levelAt(level + 1));
        EXPECT_EQ(standing(c, 6), after[static_cast<std::size_t>(level)]);
    }
    // Platforms 3 to 5 did not exist when the scene was loaded, so they show that late building
    // uses the index in the chain and not the order of building.
    for (int i = 3; i < 6; ++i) {
        EXPECT_NEAR(platform(c, i)->transform().localPosition().z, 14.174f * i, 1e-4f);
        EXPECT_EQ(c.levelAt(i)->gameObject().name, "level" + std::to_string(i));
    }
    EXPECT_TRUE(platform(c, 4)->door);
    EXPECT_FALSE(platform(c, 5)->door) << "the last platform's door is gone";
    EXPECT_FALSE(platform(c, 5)->road->activeSelf());
}

TEST_F(GameControllerTest, ARetryInALongChainBuildsAroundTheLevelLost) {
    // Set before play(), because the controller picks its first level from it while the scene
    // loads. With 4 in play, 3 stands behind it, 5 ahead, and nothing is left to wait inactive.
    Velmora_GameConfig::LevelIndex = 4;
    auto& c = game.play("a,a,a,a,a,a");
    EXPECT_EQ(standing(c, 6), (std::vector<int>{-1, -1, -1, 1, 1, 1}));
    EXPECT_EQ(c.velmoraLevel, c.levelAt(4));
    EXPECT_NEAR(platform(c, 3)->transform().localPosition().z, 14.174f * 3, 1e-4f);
    EXPECT_FALSE(platform(c, 3)->kapak->activeSelf() || platform(c, 3)->backBlock->activeSelf())
        << "shaped as a middle platform: only the chain's first gets the start";
    EXPECT_FALSE(platform(c, 5)->door) << "the last platform's door is gone";
}

TEST_F(GameControllerTest, OneNameChainIsAlone) {
    auto& c = game.play("a");
    EXPECT_EQ(Velmora_GameController::count, 1);
    ASSERT_EQ(c.levels.size(), 1u);
    Velmora_Platform* p = platform(c, 0);
    // The only platform is first and last at once: it has the start piece, is closed at both ends,
    // and has neither a door nor a road leading on.
    EXPECT_TRUE(p->kapak->activeSelf() && p->frontBlock->activeSelf() &&
                p->backBlock->activeSelf());
    EXPECT_FALSE(p->door);
    EXPECT_FALSE(p->road->activeSelf());
}

TEST_F(GameControllerTest, ClearingALevelMovesOnAndIgnoresFallsDuringTheFlight) {
    auto& c = game.play("a,c");
    listen(c);
    game.engine.frame();  // the first level's signal
    ASSERT_EQ(events, (std::vector<std::string>{"new0"}));
    fall(kill(c, 0));
    fall(kill(c, 0));  // the second; the list empties
    // The index moves inside the fall itself, with no frame run. velmoraLevel follows in the next
    // frame, and the signal one frame after that.
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 1);
    game.engine.frame();  // startLevel
    EXPECT_EQ(c.velmoraLevel->index, 1);
    EXPECT_TRUE(events.size() == 1);
    game.engine.frame();  // one frame after startLevel: the signal
    EXPECT_EQ(events.back(), "next1");
    EXPECT_TRUE(c.detector->onObjectTriggerEnter.empty()) << "falls are ignored during the flight";
    // Brackets the flight: still deaf to falls after 1.9 s, armed again after 2.0 s. Other tests
    // that go on to the next level rely on this when they simulate 2.0.
    game.engine.simulate(1.9);
    EXPECT_TRUE(c.detector->onObjectTriggerEnter.empty());
    game.engine.simulate(0.1);
    EXPECT_FALSE(c.detector->onObjectTriggerEnter.empty());
}

TEST_F(GameControllerTest, ALevelChangeDueAfterTheControllerIsGoneDoesNothing) {
    auto& c = game.play("a,c");
    listen(c);
    game.engine.frame();  // the first level's signal
    engine::Ref<Velmora_ObjectDetector> detector = c.detector;
    fall(kill(c, 0));
    fall(kill(c, 0));  // cleared: the next level starts in a frame, the falls count again later
    c.scene().destroy(&c.gameObject());
    game.engine.simulate(2.5);  // past the next level's start, its signal and the flight
    EXPECT_EQ(events, (std::vector<std::string>{"new0"}));
    ASSERT_TRUE(detector);
    EXPECT_TRUE(detector->onObjectTriggerEnter.empty()) << "no handler of a controller gone";
}

TEST_F(GameControllerTest, WinningTheLastLevelStoresProgressAndSchedulesTheBonus) {
    // The stored number is the level being played. Winning its one-name chain makes it 4, and
    // LevelIndex goes back to 0 for the next chain.
    engine::Prefs::setInt("level", 3);
    auto& c = game.play("a");
    listen(c);
    game.engine.frame();
    fall(kill(c, 0));
    fall(kill(c, 0));
    // The signal comes out of the second fall directly; no frame is needed in between.
    EXPECT_EQ(events.back(), "win");
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 4);
    EXPECT_EQ(Velmora_GameConfig::Mode, Velmora_GameMode::Bonus) << "|4| is on the schedule";
    EXPECT_GE(Velmora_PrefsManager::GetLevel(), 4);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_NE(Velmora_GameData::GetListString().find("|7,8"), std::string::npos)
        << "catalogue entry 3 recorded";
}

TEST_F(GameControllerTest, WinningIntoTheBonusChainStartsItsCoinsFromNothing) {
    struct Case {
        int level;
        bool bonus;
        int coinsAfter;
    };
    // A win from 3 leads to 4, which is on the bonus schedule, so the 25 coins are dropped. A win
    // from 0 leads to 1, which is not, so they stay.
    for (const Case k : {Case{3, true, 0}, Case{0, false, 25}}) {
        SCOPED_TRACE(k.level);
        engine::Prefs::setInt("level", k.level);
        // The first case leaves the mode at Bonus, and play() would then build the bonus chain
        // instead of "a".
        Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
        auto& c = game.play("a");
        game.engine.frame();
        Velmora_CoinMaster::LastCoins = 25;
        fall(kill(c, 0));
        fall(kill(c, 0));
        EXPECT_EQ(Velmora_GameConfig::Mode == Velmora_GameMode::Bonus, k.bonus);
        EXPECT_EQ(Velmora_CoinMaster::LastCoins, k.coinsAfter);
    }
    // LastCoins is static and outlives the scene, so it is cleared for the tests that follow.
    Velmora_CoinMaster::LastCoins = 0;
}

// Something that rolls into the hole before any touch starts the game, once; its splash rides
// on the hole.
TEST_F(GameControllerTest, AFallBeforeAnyTouchStartsTheGameOnceAndSplashesOnTheHole) {
    auto& c = game.play("b");
    game.engine.frame();
    int starts = 0;
    c.onGameStarted.add([&] { ++starts; });
    Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    ASSERT_NE(player->_gameStarted, 1);
    // This is also the level's only Kill object, so the same fall starts the game and clears the
    // level.
    fall(kill(c, 0));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(player->_gameStarted, 1);
    // The splash is looked for among the hole's direct children: as a child it moves along with
    // the hole.
    bool splashOnHole = false;
    for (int i = 0; i < player->hole->childCount(); ++i)
        splashOnHole |=
            player->hole->child(i)->gameObject().getComponent<Velmora_Drop>() != nullptr;
    EXPECT_TRUE(splashOnHole);
    fall(save(c));
    EXPECT_EQ(starts, 1) << "the game had started already";
}

TEST_F(GameControllerTest, SaveFallLosesOnceAndNotAfterAWin) {
    auto& c = game.play("b");
    listen(c);
    game.engine.frame();
    engine::GameObject* s = save(c);
    fall(s);
    EXPECT_EQ(std::count(events.begin(), events.end(), "over"), 1);
    // over() stays true from here, so the kill fall below empties the list without winning.
    EXPECT_TRUE(c.over());
    fall(kill(c, 0));  // play is over: no win
    EXPECT_EQ(std::count(events.begin(), events.end(), "win"), 0);
}

TEST_F(GameControllerTest, SaveAfterWinDoesNotLose) {
    auto& c = game.play("b");
    listen(c);
    game.engine.frame();
    // Fetched while the level is still being played, so the test does not depend on what the lists
    // hold after the win.
    engine::GameObject* s = save(c);
    fall(kill(c, 0));
    fall(s);
    EXPECT_EQ(events.back(), "win");
    EXPECT_EQ(std::count(events.begin(), events.end(), "over"), 0);
}

TEST_F(GameControllerTest, ContinueAfterTheLastKillFellWinsAtOnce) {
    auto& c = game.play("b");
    listen(c);
    game.engine.frame();
    // Both objects are on hand before the loss: k is taken here, and the Save object is looked up
    // in the fall that loses.
    engine::GameObject* k = kill(c, 0);
    fall(save(c));
    fall(k);  // over: counted out of the list, but no win
    EXPECT_TRUE(c.velmoraLevel->killBricks().empty());
    // With no Kill object left, no later fall could bring the win, so continueGame has to check
    // the empty list itself. The win is there before any frame runs.
    c.continueGame();
    EXPECT_EQ(events.back(), "win");
    EXPECT_TRUE(Velmora_PlayerController::Instance->inputEnabled());
}

TEST_F(GameControllerTest, SkipAndRestartReloadTheGame) {
    engine::Prefs::setInt("level", 7);
    auto& c = game.play("a,c");
    // The Ref turns false when its object is destroyed, where the plain reference c would dangle
    // after the reload.
    engine::Ref<Velmora_GameController> first = &c;
    // Placed in the middle of the chain, so that the 0 below proves a skip drops the whole chain
    // and not just one level.
    Velmora_GameConfig::LevelIndex = 1;
    c.skipLevel();
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 8);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_EQ(Velmora_GameConfig::Mode, Velmora_GameMode::Bonus);
    EXPECT_EQ(Velmora_PrefsManager::GetLevel(), 8);
    // The reload is only queued here; the next frame carries it out, so c may still be used up to
    // that point.
    EXPECT_TRUE(game.engine.scenes().pending());
    // The skip from 7 to 8 has scheduled a bonus. Without this the reload would build the bonus
    // chain.
    Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
    game.engine.frame();
    EXPECT_FALSE(first) << "a new scene, a new controller";
    EXPECT_NE(Velmora_GameController::instance, nullptr);
    Velmora_GameConfig::LevelIndex = 1;
    Velmora_GameController::instance->restartGame();
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_TRUE(game.engine.scenes().pending());
}

TEST_F(GameControllerTest, AWinOrSkipAtTheTopOfTheIntRangeMovesOnToTheNextChain) {
    // One more than this does not fit in an int. The next number is therefore taken size - 1
    // lower, which has the same remainder as one higher. With 10 entries, 2147483647 is entry 7,
    // and 2147483638 is entry 8.
    constexpr int top = std::numeric_limits<int>::max();
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "win");
        engine::Prefs::setInt("level", top);
        Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
        auto& c = game.play("a");
        game.engine.frame();
        ASSERT_EQ(Velmora_GameConfig::LevelToOpen, top);
        const std::size_t size = Velmora_GameData::array.size();
        // The remainder is taken before adding 1, and again after it, so the last entry leads back
        // to the first.
        const std::string next = Velmora_GameData::array[(top % size + 1) % size];
        if (skip) {
            c.skipLevel();
        } else {
            fall(kill(c, 0));
            fall(kill(c, 0));
        }
        // One lap lower, at the catalogue's next entry: never negative, never the same chain again.
        EXPECT_EQ(Velmora_GameConfig::LevelToOpen, top - static_cast<int>(size - 1));
        EXPECT_EQ(Velmora_PrefsManager::GetLevel(), Velmora_GameConfig::LevelToOpen);
        EXPECT_EQ(Velmora_GameData::instance->getRawData(Velmora_GameConfig::LevelToOpen), next);
    }
    // The bonus counter is stored apart from the level number and steps by the same rule, with the
    // size of its own list.
    engine::Prefs::setInt("bonus_level", top);
    Velmora_PrefsManager::NextBonusLevel();
    EXPECT_EQ(Velmora_PrefsManager::GetBonusLevel(),
              top - static_cast<int>(Velmora_GameData::bonusArray.size() - 1));
}

TEST_F(GameControllerTest, MissingLevelsAreReplacedAndAMissingReplacementStillPlays) {
    engine::LogCapture log;
    auto& c = game.play("nowhere, a");  // the space is kept: " a" is missing too
    // Both names keep their slot although neither has a text, so the chain is as long as it was
    // written.
    ASSERT_EQ(c.levels.size(), 2u);
    EXPECT_TRUE(log.contains("level 'nowhere' has no text"));
    EXPECT_TRUE(log.contains("level ' a' has no text"));
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(c.levelAt(i)->killBricks().size() + c.levelAt(i)->transform().childCount(), 1u);
}

// A level that builds nothing to swallow would never end: it is replaced as a missing one is,
// and the chain is won by swallowing the replacement's Kill objects.
TEST_F(GameControllerTest, ALevelWithNothingToSwallowIsReplacedSoTheChainCanBeCleared) {
    // Whichever of these names steps in for a bad level, it holds two Kill boxes, which is what
    // the count of 2 below relies on.
    for (int n = 6; n <= 40; ++n) game.writeLevel(std::to_string(n), kTwoKills);
    std::ifstream readme(VELMORA_SOURCE_DIR "/assets/Levels/README.md");
    game.writeFile("README.md", std::string(std::istreambuf_iterator<char>(readme), {}));
    struct Case {
        const char* name;
        const char* text;  // null: the file is already there
    };
    // The texts fail in different ways: nothing to read, objects that are not Kill objects,
    // entries that do not parse, and Kill boxes in the right form but outside the platform, at x =
    // 40 or z = -90.
    const Case cases[] = {
        {"empty", ""},
        {"semicolon", ";"},
        {"saves-and-obstacles",
         "S,0.5@0.5@0.5,0@0.25@3,0,1;B,0.5@0.5@0.5,1@0.25@3,0,3;C,0.5@0.5@0.5,-1@0.25@3,0,x;"},
        {"all-malformed", "B,1@1,0@0@0,0,0;B,1@1@1,0@x@0,0,0;B,1@1@1;nonsense;"},
        {"kill-off-the-platform", "B,0.5@0.5@0.5,40@0.25@3,0,0;B,0.5@0.5@0.5,0@0.25@-90,0,0;"},
        {"README.md", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) game.writeLevel(c.name, c.text);
        // A new capture for each case, opened before play(), since the message is written while
        // the scene loads and must not come from an earlier case.
        engine::LogCapture log;
        events.clear();
        Velmora_GameConfig::Mode =
            Velmora_GameMode::Normal;  // the wins before may have scheduled a bonus
        auto& ctrl = game.play(c.name);
        listen(ctrl);
        EXPECT_TRUE(log.contains(std::string("level '") + c.name + "' has nothing to swallow"))
            << (log.lines().empty() ? "" : log.lines().front());
        ASSERT_EQ(ctrl.velmoraLevel->killBricks().size(), 2u) << "the replacement is played";
        game.engine.frame();
        fall(kill(ctrl, 0));
        fall(kill(ctrl, 0));
        // The complete record of the case: one start and one win, with no loss or further level in
        // between. It holds only because events is cleared at the top of the loop.
        EXPECT_EQ(events, (std::vector<std::string>{"new0", "win"}));
    }
}

TEST_F(GameControllerTest, BonusChainIsRebuiltBehindWhenWon) {
    game.writeLevel("b1", kTwoKills);
    game.writeLevel("b2", kTwoKills);
    // The bonus chain is read from this preference, which is why play() gets an empty chain.
    engine::Prefs::setString("bonus_level_order", "b1,b2");
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    auto& c = game.play("");
    ASSERT_EQ(Velmora_GameController::count, 2);
    EXPECT_TRUE(platform(c, 0)->road->activeSelf()) << "bonus chains only get a start";
    // A normal chain's last platform loses its door; here it stays, because the chain goes on
    // behind it.
    EXPECT_TRUE(platform(c, 1)->door);
    game.engine.frame();
    // Clears both levels. After the second, play returns to index 0, whose platform now stands at
    // place 2: 14.174 * 2 = 28.348.
    for (int level = 0; level < 2; ++level) {
        fall(kill(c, 0));
        fall(kill(c, 0));
        game.engine.simulate(2.0);  // through the flight, falls armed again
    }
    ASSERT_EQ(c.levels.size(), 2u);
    EXPECT_NEAR(platform(c, 0)->transform().localPosition().z, 14.174f * 2, 1e-4f)
        << "rebuilt behind the old chain";
    EXPECT_EQ(c.velmoraLevel, c.levelAt(0));
}

// An object that came into the hole's mouth while input was off (the hole stood still over it
// after a loss) is released as soon as play continues; it does not wait for a wiggle.
TEST_F(GameControllerTest, ContinueReleasesWhatAlreadyStandsInTheMouth) {
    auto& c = game.play("b");
    game.engine.frame();
    int fallen = 0;
    c.onObjectFallen.add([&](engine::GameObject*) { ++fallen; });
    // The loss comes first, so that input is already off when the hole is put under the box.
    fall(save(c));
    engine::Transform* hole = Velmora_PlayerController::Instance->hole;
    engine::GameObject* box = kill(c);
    const engine::Vec3 at = box->transform().position();
    // Moves the hole under the box in x and z but keeps its own height. From here the physics does
    // the work, not fall().
    hole->setPosition({at.x, hole->position().y, at.z});
    game.engine.simulate(1.0);
    ASSERT_EQ(fallen, 0) << "input is off after the loss: nothing is released";
    c.continueGame();
    game.engine.simulate(2.0);
    EXPECT_EQ(fallen, 1) << "the box in the opening fell once play continued";
}

// A bonus level has one countdown, started by the first touch: later touches neither restart
// the clock shown nor add further ends, and a lost bonus level stays lost.
class BonusClockTest : public GameControllerTest {
protected:
    int ends = 0, overs = 0;
    // Plays a one-level bonus chain up to the moment before the first touch; the test calls
    // startGame() itself to set the clock going. It needs a Save object in the level so that a
    // loss can be played too.
    Velmora_GameController* start() {
        game.writeLevel("b1", kKillAndSave);
        engine::Prefs::setString("bonus_level_order", "b1");
        Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
        auto& c = game.play("");
        c.onBonusEnd.add([this] { ++ends; });
        c.onGameOver.add([this] { ++overs; });
        game.engine.frame();
        return &c;
    }
    // The whole seconds the clock shows ("17<size=40>.50</size>" shows 17.5).
    static float shown(const Velmora_GameController& c) {
        const std::string& t = c.timeText->text;
        const auto small = t.find("<size=40>.");
        // The marker "<size=40>." is 10 characters long, so the two digits of the fraction start
        // at small + 10. "17" and "50" are joined to "17.50" and read as 17.5. The marker must be
        // in the text.
        return std::stof(t.substr(0, small) + "." + t.substr(small + 10, 2));
    }
};

TEST_F(BonusClockTest, LaterTouchesDoNotRestartTheCountdown) {
    Velmora_GameController* c = start();
    ASSERT_TRUE(c->timeText);
    EXPECT_EQ(shown(*c), 30.0f) << "before the first touch the whole time shows, not 0";
    c->startGame();  // the first touch
    float last = shown(*c);
    for (int second = 1; second <= 40; ++second) {
        // Touches at 7, 14, 21 and 28 s fall within the countdown and the one at 35 s after its
        // end, so neither may bring the clock back up.
        if (second % 7 == 0) c->startGame();  // every touch-down calls it again
        game.engine.simulate(1.0);
        // Only a rise is an error. A restarted clock would jump back towards 30, and equal
        // readings are expected once it stands at 0.
        const float now = shown(*c);
        EXPECT_LE(now, last) << "after " << second << " s the clock rose";
        last = now;
    }
    EXPECT_EQ(ends, 1) << "the bonus ends once, 30 s after the first touch";
    EXPECT_EQ(last, 0.0f);
}

TEST_F(BonusClockTest, TheLastFiveSecondsTickOnceEachTheLastOneHigher) {
    Velmora_GameController* c = start();
    // The process id keeps test runs that go on side by side from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velmora-ticks-" + std::to_string(::getpid()) + ".jsonl");
    ASSERT_TRUE(engine::Trace::open(path.string()));
    c->startGame();
    const double startedAt = engine::Time::state().time;
    game.engine.simulate(35.0);
    // Closed before reading, so that the file is complete when the loop below goes through it.
    ASSERT_TRUE(engine::Trace::close());
    std::vector<std::pair<double, double>> ticks;  // seconds after the first touch, pitch
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // The trace holds one JSON object per line, so a line can be parsed by itself.
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "audio" && j["name"] == "tick")
            ticks.push_back({double(j["time"]) - startedAt, j["data"]["pitch"]});
    }
    std::filesystem::remove(path);
    ASSERT_EQ(ticks.size(), 5u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // The clock runs for 30 s, so the last five seconds begin at 25 and the ticks fall at 25,
        // 26, 27, 28 and 29. The tolerance of 0.05 s is three frames.
        EXPECT_NEAR(ticks[i].first, 25.0 + double(i), 0.05) << "tick " << i;
        EXPECT_EQ(ticks[i].second, i == 4 ? 1.5 : 1.0) << "tick " << i;
    }
}

TEST_F(BonusClockTest, ALostBonusLevelStaysLost) {
    Velmora_GameController* c = start();
    c->startGame();
    game.engine.simulate(5.0);
    c->startGame();  // a touch that once started a second countdown, due at 35 s
    game.engine.simulate(5.0);
    fall(save(*c));
    ASSERT_EQ(overs, 1);
    // The loss came at 10 s. This runs on to 50 s, past both 30 s and 35 s, where a countdown
    // still alive would have ended the bonus.
    game.engine.simulate(40.0);
    EXPECT_EQ(ends, 0) << "no countdown may turn the loss into a time's-up";
}

TEST_F(GameControllerTest, CountdownLabelShowsTheRestWithASmallFraction) {
    auto& c = game.play("a");
    struct Case {
        float elapsed;
        const char* text;
    };
    engine::GameObject* o = game.engine.scene().createObject("timer");
    // The test hangs its own label on the controller and calls updateTimer directly, so no
    // countdown has to run.
    c.timeText = o->addComponent<engine::Label>();
    // The argument is the time gone by and the label shows what is left of 30 s: 12.5 leaves 17.5,
    // written as 17 and a small .50. The two ends check that both digits of the fraction are kept
    // at zero.
    const Case cases[] = {{30, "0<size=40>.00</size>"},
                          {12.5f, "17<size=40>.50</size>"},
                          {0, "30<size=40>.00</size>"}};
    for (const Case& t : cases) {
        c.updateTimer(t.elapsed);
        EXPECT_EQ(c.timeText->text, t.text);
    }
}

}  // namespace
