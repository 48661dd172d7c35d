// The advertisement front: the no-ads switch, one front per run, and the routing of earned
// rewards back into the game.
#include "game/services/ad_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "game/core/level.h"
#include "game/services/fake_services.h"
#include "game/ui/dormant_game.h"
#include "game/ui/ui_test_context.h"
#include "platform/stand_in_ad_service.h"

namespace {

class AdManagerTest : public ::testing::Test {
protected:
    uitest::LaunchState launch;
    uitest::Context ctx;
    FakeServices services;
    uitest::DormantGame game{ctx.scene()};
    AdManager* front = ctx.scene().createObject("ads")->addComponent<AdManager>();
};

TEST_F(AdManagerTest, OnlyTheValue501SwitchesAdvertisementsOff) {
    struct Case {
        int stored;
        bool shown;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{500, true}, Case{501, false}}) {
        SCOPED_TRACE(c.stored);
        engine::Prefs::setInt("GmNoAd", c.stored);
        services.ads.interstitials = 0;
        services.ads.rewarded.clear();
        front->Inter();
        front->Reward("levelskip");
        EXPECT_EQ(services.ads.interstitials, c.shown ? 1 : 0);
        EXPECT_EQ(services.ads.rewarded.size(), c.shown ? 1u : 0u);
    }
}

TEST_F(AdManagerTest, ContinueRewardContinuesTheLostLevel) {
    // A chain of one level whose last kill object has gone: continuing wins it.
    engine::GameObject* levelObject = ctx.scene().createObject("level");
    game->velmoraLevel = levelObject->addComponent<Velmora_Level>();
    game->levels = {levelObject};
    int wins = 0;
    game->onGameWin.add([&] { ++wins; });
    front->Reward("CountinueLevel");
    EXPECT_EQ(wins, 0) << "nothing before the video pays";
    services.ads.earn();
    EXPECT_EQ(wins, 1);
}

TEST_F(AdManagerTest, UnknownRewardKindsPayNothing) {
    engine::LogCapture log;
    int wins = 0;
    game->onGameWin.add([&] { ++wins; });
    front->Reward("countinuelevel");  // comparisons are exact
    services.ads.earn();
    EXPECT_EQ(wins, 0);
    EXPECT_TRUE(log.contains("pays nothing"));
}

TEST_F(AdManagerTest, ASecondFrontRemovesItselfAndTheFirstSurvivesSceneLoads) {
    engine::GameObject* second = ctx.scene().createObject("ads again");
    second->addComponent<AdManager>();
    ctx.frame();
    EXPECT_EQ(AdManager::instance, front);
    EXPECT_TRUE(front->gameObject().survivesSceneLoad());
    EXPECT_EQ(ctx.scene().find("ads again"), nullptr);
}

TEST(StandInAdServiceTest, GrantsARewardAtOnce) {
    engine::Engine engine;
    StandInAdService service;
    std::string paid;
    service.showRewarded("levelskip", [&](const std::string& kind) { paid = kind; });
    EXPECT_EQ(paid, "levelskip");
}

}  // namespace
