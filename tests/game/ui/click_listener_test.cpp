// The button handlers: retry once per level, next level, skip paid by a rewarded video, no
// thanks, the store page and the screenshot key.
#include "game/ui/click_listener.h"

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/preferences.h"
#include "game/core/game_config.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "game/services/mediation_ad_manager.h"
#include "game/ui/dormant_game.h"
#include "game/ui/ui_test_context.h"

namespace {

class ClickListenerTest : public ::testing::Test {
protected:
    uitest::LaunchState launch;
    uitest::Context ctx;
    FakeServices services;
    uitest::DormantGame game{ctx.scene()};
    int gameLoads = 0;

    void SetUp() override {
        ctx.scene().createObject("ads")->addComponent<AdManager>();  // survives the reloads
        // Each load of "Game" brings a new listener, as the real scene does.
        ctx.engine.scenes().add("Game", 1, [this](engine::Scene& s) {
            ++gameLoads;
            s.createObject("clicks")->addComponent<Velmora_ClickListener>();
        });
        ctx.engine.scenes().loadNow(ctx.scene(), "Game");
        ctx.frame();  // the front adds its SDK adapter
        AdManager::instance->setInterval(0);
        ctx.frame();  // the interval has run out
        gameLoads = 0;
        services.promo.requested = 0;  // the front's own at start-up
    }
    Velmora_ClickListener* clicks() const { return Velmora_ClickListener::Instance; }
    /// Runs the frame in which a scene load asked for takes effect.
    void endFrame() { ctx.frame(); }
    int reward() const { return engine::Prefs::getInt("Reward", 0); }
};

TEST_F(ClickListenerTest, RetryWorksOncePerLevelUntilTheNextLevelResetsIt) {
    engine::LogCapture log;
    Velmora_GameConfig::LevelIndex = 1;  // the lost level's position is kept for the replay
    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(reward(), 1);
    EXPECT_TRUE(log.contains("0"));
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 1);

    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 1) << "the second retry of a level is refused";
    EXPECT_EQ(reward(), 1);

    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    engine::Prefs::setInt("bonus_level", 2);
    clicks()->onNextLevelClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 2);
    EXPECT_EQ(reward(), 0);
    EXPECT_EQ(Velmora_GameConfig::Mode, Velmora_GameMode::Normal);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_EQ(engine::Prefs::getInt("bonus_level", 0), 3);
    EXPECT_EQ(services.promo.requested, 1);

    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 3) << "a new level has its own retry";
}

TEST_F(ClickListenerTest, ADamagedNegativeRetryCountBuysNoExtraRetries) {
    engine::Prefs::setInt("Reward", -4);
    clicks()->onRetryClicked();
    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(reward(), 1);
}

TEST_F(ClickListenerTest, SkipHappensOnlyWhenTheRewardedVideoPays) {
    Velmora_GameConfig::LevelToOpen = 6;
    clicks()->OnClickSkipButtton();
    EXPECT_EQ(services.ads.videos, 1);
    EXPECT_EQ(MediationAdManager::Instance->RewardType, "levelskip");
    endFrame();
    EXPECT_EQ(gameLoads, 0);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 6);
    services.ads.earn();
    endFrame();
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 7);
    EXPECT_EQ(engine::Prefs::getInt("level", 0), 7);
    EXPECT_EQ(services.promo.requested, 1);
}

TEST_F(ClickListenerTest, NoThanksShowsAnInterstitialAndRestartsTheChain) {
    Velmora_GameConfig::LevelIndex = 1;
    clicks()->onNoThanksClicked();
    endFrame();
    EXPECT_EQ(services.ads.interstitials, 1);
    EXPECT_EQ(services.promo.requested, 1);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_EQ(gameLoads, 1);
}

TEST_F(ClickListenerTest, RateOpensTheStorePageOfThisApp) {
    engine::LogCapture log;
    clicks()->OpenRate();
    EXPECT_EQ(clicks()->storePage(),
              "https://play.google.com/store/apps/details?id=" + engine::Application::identifier());
    EXPECT_TRUE(log.contains("open url: " + clicks()->storePage()));
}

TEST_F(ClickListenerTest, SpaceKeyAsksForTheScreenshot) {
    engine::LogCapture log;
    ctx.keyPressRelease(engine::Key::Space);
    ctx.simulate(0.1);
    EXPECT_TRUE(log.contains("no_ad.png"));
}

TEST_F(ClickListenerTest, HandlersWithoutTheirSingletonsLogInsteadOfCrashing) {
    engine::LogCapture log;
    Velmora_GameController::instance = nullptr;
    clicks()->onRestartClicked();
    clicks()->onSettingsClicked();
    EXPECT_TRUE(log.contains("restart: no game controller"));
    EXPECT_TRUE(log.contains("settings: no interface controller"));
}

}  // namespace
