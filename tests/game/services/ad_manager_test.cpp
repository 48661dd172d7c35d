// The advertisement front and its SDK adapter: the no-ads switch, interstitial pacing on the
// game clock, the internet test, rewards paid only by the rewarded event, the SDK's load
// failures, the banner, the review request and one front per run.
#include "game/services/ad_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "game/core/level.h"
#include "game/game_fixture.h"
#include "game/services/fake_services.h"
#include "game/services/mediation_ad_manager.h"
#include "game/ui/click_listener.h"
#include "platform/review/review_service.h"

namespace {

/// A store review whose request the test completes.
class FakeReview : public ReviewService {
public:
    // Keeps the callback of the last request, so the test decides when it is answered and with
    // what outcome.
    RequestDone pending;
    int launches = 0;
    void requestReviewFlow(RequestDone done) override { pending = std::move(done); }
    // Counts the launch and drops its callback, so a launched flow never reports back.
    void launchReviewFlow(const ReviewInfo&, LaunchDone) override { ++launches; }
};

// Tests drive the front through its public calls and play the SDK's part by raising events on the
// fake services. The members are built before the constructor's body, so the front is already in
// the scene when the fake review is installed, and its start comes only with the first of the two
// frames. Each test therefore begins with the adapter added and the SDK initialised.
class AdManagerTest : public ::testing::Test {
protected:
    AdManagerTest() {
        auto fake = std::make_unique<FakeReview>();
        // The service takes ownership below, so a plain pointer is kept for reading the fake
        // afterwards.
        review = fake.get();
        ReviewService::install(std::move(fake));
        ctx.frame();  // the front's start: the adapter is added
        ctx.frame();  // the adapter's start: the SDK is initialised
    }

    /// Runs the frames until the interval timer has run out.
    void waitForPause() {
        while (!front->canshowInter) ctx.frame();
    }

    testutil::EngineContext ctx;
    FakeServices services;
    FakeReview* review = nullptr;
    // Gives the front a controller to work with that builds no chain; tests raise its events or
    // set up its level themselves.
    gametest::DormantGame game{ctx.scene()};
    AdManager* front = ctx.scene().createObject("ads")->addComponent<AdManager>();
    engine::LogCapture log;
};

TEST_F(AdManagerTest, StartUpWiresTheAdapterAndLoadsBeforeTheSdkIsInitialised) {
    ASSERT_NE(front->mediation, nullptr);
    // This check and the next follow the key over both steps, from the front to the adapter and
    // from the adapter to the SDK.
    EXPECT_EQ(front->mediation->AppKey, AdManager::DefaultAppKey);
    EXPECT_EQ(services.ads.appKey, AdManager::DefaultAppKey) << "initialised with the front's key";
    EXPECT_EQ(services.ads.interstitialLoads, 1);
    EXPECT_EQ(services.ads.bannerLoads, 1);
    EXPECT_EQ(services.promo.requested, 1);
    EXPECT_TRUE(front->gameObject().survivesSceneLoad());
}

// Does without the fixture, whose constructor has already initialised the SDK by the time a test
// body runs. Here the setting is stored before the front exists.
TEST(AdManagerKeyTest, TheApplicationKeyIsASetting) {
    testutil::EngineContext ctx;
    FakeServices services;
    engine::Prefs::setString(AdManager::AppKeySetting, "key-from-settings");
    ctx.scene().createObject("ads")->addComponent<AdManager>();
    ctx.frame();
    ctx.frame();
    EXPECT_EQ(services.ads.appKey, "key-from-settings");
}

TEST_F(AdManagerTest, TheBannerIsAskedForFiveSecondsAfterStart) {
    // Together with the 0.3 s below this brackets the five seconds: 4.8 s is too early and 5.1 s
    // is past it. The count starts at 1 from the load at start-up.
    ctx.simulate(4.8);
    EXPECT_EQ(services.ads.bannerLoads, 1);
    ctx.simulate(0.3);
    EXPECT_EQ(services.ads.bannerLoads, 2);
}

TEST_F(AdManagerTest, OnlyTheValue501SwitchesAdvertisementsOff) {
    struct Case {
        int stored;
        bool shown;
    };
    // Keeps waitForPause short, as it runs frames until the interval is over.
    front->setInterval(0);
    // 1 would catch a switch read as a plain yes or no, and 500 one read as a threshold set too
    // low.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{500, true}, Case{501, false}}) {
        SCOPED_TRACE(c.stored);
        engine::Prefs::setInt("GmNoAd", c.stored);
        // The fakes count on across the rounds, so each round compares with its own starting
        // values.
        const int inter = services.ads.interstitials, videos = services.ads.videos,
                  banners = services.ads.bannerLoads;
        // Needed in every round, since a shown interstitial starts a new pause. In the round with
        // 501 it also makes sure that the switch, not the timer, is what holds the interstitial
        // back.
        waitForPause();
        front->Inter();
        front->Reward("levelskip");
        front->ShowBanner();
        EXPECT_EQ(services.ads.interstitials - inter, c.shown ? 1 : 0);
        EXPECT_EQ(services.ads.videos - videos, c.shown ? 1 : 0);
        EXPECT_EQ(services.ads.bannerLoads - banners, c.shown ? 1 : 0);
    }
}

TEST_F(AdManagerTest, AnIntervalOf60sPacesInterstitialsOnTheGameClock) {
    front->setInterval(60);
    // A request every second of game time for 150 s: one interstitial each 60 s after the
    // value arrived, the first pause counted from its arrival.
    std::vector<int> shownAt;
    // Worked through: the first request to pass comes at about 61 s and restarts the timer, the
    // second at about 122 s, and a third would need about 183 s, beyond the loop. Requests fall on
    // whole seconds, hence the tolerance of 1.
    for (int second = 1; second <= 150; ++second) {
        ctx.simulate(1);
        const int before = services.ads.interstitials;
        front->Inter();
        if (services.ads.interstitials > before) shownAt.push_back(second);
    }
    ASSERT_EQ(shownAt.size(), 2u);
    EXPECT_NEAR(shownAt[0], 61, 1);
    EXPECT_NEAR(shownAt[1] - shownAt[0], 61, 1);

    // The timer stands still while the game's time scale is 0.
    front->ResetTimer();
    engine::Time::setTimeScale(0);
    // Longer than the 60 s interval, so a timer that ignored the time scale would have run out and
    // the request below would show a third interstitial.
    ctx.simulate(90);
    engine::Time::setTimeScale(1);
    front->Inter();
    EXPECT_EQ(services.ads.interstitials, 2);
    EXPECT_FLOAT_EQ(front->timer, 60);
}

TEST_F(AdManagerTest, TwoRequestsInOneFrameShowOneInterstitial) {
    front->setInterval(30);
    ctx.simulate(31);
    // No frame runs between the two calls, so the first has to close the gate itself instead of
    // leaving it to the next update.
    front->Inter();
    front->Inter();
    EXPECT_EQ(services.ads.interstitials, 1);
    EXPECT_FALSE(front->canshowInter);
}

TEST_F(AdManagerTest, ARequestWithNothingReadyStillStartsAFullPause) {
    services.ads.interstitialReady = false;
    front->setInterval(30);
    ctx.simulate(31);
    front->Inter();
    EXPECT_EQ(services.ads.interstitials, 0);
    EXPECT_TRUE(log.contains("interstitial not ready"));
    EXPECT_FLOAT_EQ(front->timer, 30);
    services.ads.interstitialReady = true;
    // 29 of the 30 s, with an interstitial ready again, so only the timer can be what refuses the
    // request.
    ctx.simulate(29);
    front->Inter();
    EXPECT_EQ(services.ads.interstitials, 0) << "the pause is not over yet";
}

TEST_F(AdManagerTest, OfflineTheRequestDoesNothingAndThePauseIsNotRestarted) {
    front->setInterval(0);
    waitForPause();
    services.net.online = false;
    front->Inter();
    EXPECT_EQ(services.ads.interstitials, 0);
    // The connection is tested before the pause is restarted. That is why the request after
    // reconnecting shows its interstitial without a new wait.
    EXPECT_TRUE(front->canshowInter);
    front->Reward("CountinueLevel");
    EXPECT_EQ(services.ads.videos, 1) << "a rewarded request has no internet test";
    services.net.online = true;
    front->Inter();
    EXPECT_EQ(services.ads.interstitials, 1);
}

TEST_F(AdManagerTest, ResetTimerStartsAPauseWithoutShowing) {
    front->setInterval(20);
    ctx.simulate(21);
    ASSERT_TRUE(front->canshowInter);
    // The interval had run out, so the closed gate and the full 20 s both come from this call.
    front->ResetTimer();
    EXPECT_FALSE(front->canshowInter);
    EXPECT_FLOAT_EQ(front->timer, 20);
    EXPECT_EQ(services.ads.interstitials, 0);
}

TEST_F(AdManagerTest, ContinueRewardContinuesTheLostLevelOnlyWhenTheVideoPays) {
    // Held by reference because the count goes on changing; a copy would stay at its first value.
    const int& wins = game.chainOfOneClearedLevel();
    // The dormant controller never starts, so the test subscribes it as its start would.
    front->onRewardEarned.add(game.controller, &Velmora_GameController::rewardEarned);
    front->Reward("CountinueLevel");
    EXPECT_EQ(front->mediation->RewardType, "CountinueLevel");
    // Closing pays nothing but also keeps the requested kind, so a rewarded event that arrives
    // after the close still pays.
    services.ads.onRewardedVideoAdClosed();
    EXPECT_EQ(wins, 0) << "a video closed without the rewarded event pays nothing";
    services.ads.earn();
    EXPECT_EQ(wins, 1);
    // Paying empties the kind, and this is what leaves the second rewarded event below with
    // nothing to pay.
    EXPECT_TRUE(front->mediation->RewardType.empty());
    services.ads.earn();
    EXPECT_EQ(wins, 1) << "a second rewarded event without a new request pays nothing";
}

TEST_F(AdManagerTest, AWatchedRewardedVideoStartsANewInterstitialPause) {
    front->setInterval(30);
    ctx.simulate(31);
    ASSERT_TRUE(front->canshowInter);
    front->Reward("levelskip");
    services.ads.onRewardedVideoAdClosed();
    EXPECT_TRUE(front->canshowInter) << "a video closed unwatched is no ad break";
    // A fresh request, this time watched to the end: the gate was still open after the unwatched
    // one, so only the rewarded event can have closed it.
    front->Reward("levelskip");
    services.ads.earn();
    EXPECT_FALSE(front->canshowInter);
    EXPECT_FLOAT_EQ(front->timer, 30);
    front->Inter();
    EXPECT_EQ(services.ads.interstitials, 0) << "no interstitial straight after the video";
}

TEST_F(AdManagerTest, SkipRewardSkipsTheLevel) {
    ctx.scene().createObject("clicks")->addComponent<Velmora_ClickListener>();
    ctx.frame();  // the listener's start: it hears the front's rewards
    // The request alone must leave the 6 as it is; the rewarded event then moves it to 7.
    Velmora_GameConfig::LevelToOpen = 6;
    front->Reward("levelskip");
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 6);
    services.ads.earn();
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 7);
    EXPECT_TRUE(front->mediation->RewardType.empty());
}

TEST_F(AdManagerTest, WithNoVideoAvailableNothingIsShownAndNothingPays) {
    services.ads.videoAvailable = false;
    int wins = 0;
    game->onGameWin.add([&] { ++wins; });
    front->Reward("CountinueLevel");
    EXPECT_EQ(services.ads.videos, 0);
    // A request that shows no video must not leave its kind behind, or a later rewarded event
    // would find something to pay.
    EXPECT_TRUE(front->mediation->RewardType.empty());
    EXPECT_TRUE(log.contains("no rewarded video available"));
    services.ads.earn();
    EXPECT_EQ(wins, 0);
}

TEST_F(AdManagerTest, UnknownRewardKindsPayNothing) {
    int wins = 0;
    game->onGameWin.add([&] { ++wins; });
    // Differs from the kind that pays only in its two capitals.
    front->Reward("countinuelevel");  // comparisons are exact
    services.ads.earn();
    EXPECT_EQ(wins, 0);
    EXPECT_TRUE(log.contains("pays nothing"));
}

TEST_F(AdManagerTest, AFailedInterstitialLoadIsRetriedAtOnceOnlyWhileOnline) {
    MediationAdManager* adapter = front->mediation;
    services.ads.onInterstitialAdReady();
    EXPECT_TRUE(adapter->interstitialInitialised());
    // The counts below are measured from here: unchanged after the offline failure, one more after
    // the online failure, two more after the close.
    const int loads = services.ads.interstitialLoads;
    services.net.online = false;
    services.ads.onInterstitialAdLoadFailed(AdError{520, "No internet connection"});
    EXPECT_TRUE(log.contains("InterstitialAdLoadFailedEvent 520 - No internet connection"));
    EXPECT_TRUE(log.contains("Error. Check internet connection!"));
    EXPECT_EQ(services.ads.interstitialLoads, loads);
    // Offline the flag stays as the ready event left it; the failure while online clears it
    // together with the new load.
    EXPECT_TRUE(adapter->interstitialInitialised());
    services.net.online = true;
    services.ads.onInterstitialAdLoadFailed(AdError{509, "No ads to show"});
    EXPECT_EQ(services.ads.interstitialLoads, loads + 1);
    EXPECT_FALSE(adapter->interstitialInitialised());
    services.ads.onInterstitialAdClosed();
    EXPECT_EQ(services.ads.interstitialLoads, loads + 2) << "the next one loads after a close";
}

TEST_F(AdManagerTest, ALoadedBannerIsShownAndHidingReachesTheSdk) {
    const int loads = services.ads.bannerLoads;
    services.ads.onBannerAdLoaded();
    EXPECT_TRUE(log.contains("Banner Ad Loaded"));
    // Showing shows up in the fake as one more bannerLoads, the same count that ShowBanner raises.
    EXPECT_EQ(services.ads.bannerLoads, loads + 1);
    // With advertisements switched off the hide must still get through, or a banner already on
    // screen could not be taken down.
    engine::Prefs::setInt("GmNoAd", 501);
    front->HideBanner();  // no switch test
    EXPECT_EQ(services.ads.bannerHides, 1);
}

TEST_F(AdManagerTest, TheAvailabilityTheSdkReportsIsKept) {
    // Both values are reported in turn, so a flag that merely kept its initial value would fail
    // one of the checks.
    services.ads.onRewardedVideoAvailabilityChanged(true);
    EXPECT_TRUE(front->mediation->rewardedVideoAvailability);
    services.ads.onRewardedVideoAvailabilityChanged(false);
    EXPECT_FALSE(front->mediation->rewardedVideoAvailability);
}

TEST_F(AdManagerTest, TheReviewRequestOpensTheFallbackAtOnceAndAgainOnFailure) {
    engine::GameObject* panel = ctx.scene().createObject("review panel");
    panel->setActive(false);
    front->OpenReviewPrompt(panel);
    EXPECT_TRUE(panel->activeSelf()) << "opened at once, whatever the outcome";
    ASSERT_TRUE(review->pending);
    // Closed by hand, so that finding it open again can only be the work of the failed request.
    panel->setActive(false);
    // The exchange empties pending before the callback runs, so each request is answered once and
    // the next one is stored afresh.
    std::exchange(review->pending, nullptr)(ReviewService::NetworkError, {});
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(review->launches, 0);

    front->OpenReviewPrompt(nullptr);  // no panel: nothing to show, nothing breaks
    std::exchange(review->pending, nullptr)(ReviewService::NoError, ReviewInfo{"flow"});
    EXPECT_EQ(review->launches, 1);
}

TEST_F(AdManagerTest, ExtraCoinsAddFiftyToTheirOwnKey) {
    front->addExtraCoins();
    front->addExtraCoins();
    // Two calls of 50 from an empty key. The key has to be spelled exactly as it is stored, or the
    // default 0 would come back.
    EXPECT_EQ(engine::Prefs::getInt("dimoundcount", 0), 100);
}

TEST_F(AdManagerTest, ASecondFrontRemovesItselfAndTheFirstSurvivesSceneLoads) {
    engine::GameObject* second = ctx.scene().createObject("ads again");
    second->addComponent<AdManager>();
    // Two frames are what the fixture needs to add and start an adapter, so a second front that
    // stayed would have raised inits to 2 by now.
    ctx.frame();
    ctx.frame();
    EXPECT_EQ(AdManager::instance, front);
    EXPECT_EQ(MediationAdManager::Instance, front->mediation);
    EXPECT_EQ(services.ads.inits, 1) << "the going front starts no second adapter";
    // The whole object goes, not just its component.
    EXPECT_EQ(ctx.scene().find("ads again"), nullptr);
}

}  // namespace
