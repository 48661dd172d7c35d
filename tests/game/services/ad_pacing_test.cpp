// The ad pacing component: the first-request rule, the ad status and rate-us guards, the
// offline retry loop, the cooldown step of a test showing and the start-up requests.
#include "game/services/ad_pacing.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "game/services/fake_services.h"
#include "game/services/rate_us.h"
#include "game/tools/admin_menu.h"
#include "tests/engine/engine_context.h"

// Reaches into the component for the tests. It stands outside the anonymous namespace because a
// type in there is private to this translation unit, and a friend declaration in a header could
// not name it.
struct AdPacingTestAccess {
    // The flag is static: it applies to the class, not to one component, and stays as set through
    // a whole loop of cases.
    static void setAvailable(bool available) {
        Velmora_AdManager::_interstitialAvailable = available;
    }
    // Runs the start-up step directly, so a test can repeat it under different settings without an
    // SDK or any frames.
    static void sdkInitialized(Velmora_AdManager& m) { m.SdkInitialized(); }
};

namespace {

// Showing leaves no trace here but its log line, so the tests look for these texts; they must stay
// equal to what the component writes.
constexpr const char* kShow = "SHOW ADS";
constexpr const char* kNotReady = "*******************INTERSTITIAL NOT READY*******************";

class AdPacingTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    FakeReachability& net = FakeReachability::install();
    // Added without running a frame; tests that need time to pass call simulate() themselves.
    Velmora_AdManager* pacing =
        ctx.scene().createObject("pacing")->addComponent<Velmora_AdManager>();
    engine::LogCapture log;
};

// The instance is checked before any frame has run, so registration has to happen as the component
// is added and not in its start. Clearing it takes the frame after destroy().
TEST_F(AdPacingTest, RegistersItselfAndClearsTheRegistrationWhenDestroyed) {
    EXPECT_EQ(Velmora_AdManager::instance, pacing);
    ctx.scene().destroy(&pacing->gameObject());
    ctx.frame();
    EXPECT_EQ(Velmora_AdManager::instance, nullptr);
}

TEST_F(AdPacingTest, TheFirstRequestIsSwallowedAndTheSecondShows) {
    pacing->showInterstitial();
    EXPECT_FALSE(log.contains(kShow)) << "the first request only clears the first-time flag";
    pacing->showInterstitial();
    EXPECT_TRUE(log.contains(kShow));
}

// The ads setting is tested before the first-time flag. Two requests with ads off therefore use up
// nothing, the third clears the flag and the fourth shows.
TEST_F(AdPacingTest, WithAdsOffTheFirstTimeFlagSurvives) {
    engine::Prefs::setInt("ads", 0);
    pacing->showInterstitial();
    pacing->showInterstitial();
    engine::Prefs::setInt("ads", 1);
    pacing->showInterstitial();
    EXPECT_FALSE(log.contains(kShow)) << "the first request with ads on is still swallowed";
    pacing->showInterstitial();
    EXPECT_TRUE(log.contains(kShow));
}

TEST_F(AdPacingTest, NothingShowsWhileTheRateUsPopupIsDue) {
    // Spends the swallowed first request, so that the silence of the next one can be put down to
    // the rate-us popup alone.
    pacing->showInterstitial();
    Velmora_RateUs::ShowRateUs = true;
    pacing->showInterstitial();
    EXPECT_FALSE(log.contains(kShow));
    Velmora_RateUs::ShowRateUs = false;
    pacing->showInterstitial();
    EXPECT_TRUE(log.contains(kShow));
}

// With ads off the action runs inside the call, with no frame needed. The count is 1 and not 2, so
// the action kept by the earlier request is not run along with it.
TEST_F(AdPacingTest, ARewardedRequestCompletesAtOnceOnlyWithAdsOff) {
    int completed = 0;
    pacing->showRewarded([&] { ++completed; });
    ctx.simulate(1);
    EXPECT_EQ(completed, 0) << "with ads on the action is only kept";
    engine::Prefs::setInt("ads", 0);
    pacing->showRewarded([&] { ++completed; });
    EXPECT_EQ(completed, 1);
    pacing->showRewarded(nullptr);  // no action given: nothing to run, nothing breaks
    EXPECT_TRUE(pacing->isRewardedReady());
}

TEST_F(AdPacingTest, OfflineRequestsRetryOnceASecondUntilTheDeviceIsOnline) {
    for (bool interstitial : {true, false}) {
        SCOPED_TRACE(interstitial ? "interstitial" : "rewarded");
        net.online = false;
        net.asked = 0;
        interstitial ? pacing->RequestInterstitial() : pacing->RequestRewarded();
        EXPECT_EQ(net.asked, 1);
        // The call itself asks once and the retries at 1, 2 and 3 s make 4. Stopping at 3.5 s,
        // halfway between two retries, keeps frame rounding from changing the count; the retry at
        // 4 s then finds the connection and is the fifth and last.
        ctx.simulate(3.5);
        EXPECT_EQ(net.asked, 4) << "one retry after each second offline";
        net.online = true;
        ctx.simulate(1);
        EXPECT_EQ(net.asked, 5) << "the first call that finds a connection ends the loop";
        ctx.simulate(5);
        EXPECT_EQ(net.asked, 5);
    }
}

// The two questions are one for each request: both find a connection, so no retry loop starts
// during the 3 s.
TEST_F(AdPacingTest, OnlineRequestsDoNothing) {
    pacing->RequestInterstitial();
    pacing->RequestRewarded();
    ctx.simulate(3);
    EXPECT_EQ(net.asked, 2);
}

TEST_F(AdPacingTest, WaitRoutinesRequestOnceAfterFiveSeconds) {
    net.online = false;
    pacing->startRoutine(pacing->waitRequestInterstitial());
    ctx.simulate(4.9);
    EXPECT_EQ(net.asked, 0);
    // Back online before the wait ends, so the request made at 5 s asks once and starts no retry
    // loop of its own.
    net.online = true;
    ctx.simulate(0.2);
    EXPECT_EQ(net.asked, 1);
}

TEST_F(AdPacingTest, ATestShowingWithNothingLoadedLeavesTheCooldown) {
    // A step other than 0 is needed here: with 0 the cooldown would stay at 30 whether or not the
    // step was applied.
    Velmora_AdManager::adIntervalChange = 10;
    pacing->ShowTestInterstitial();
    EXPECT_TRUE(log.contains(kNotReady));
    EXPECT_EQ(Velmora_AdManager::interstitialCooldown, 30);
}

// The sum is compared with the cap by "greater than": 50 + 10 = 60 is kept, while 55 + 10 = 65 is
// over and becomes the cap of 60, or 30 when resetCooldown is set. With a cap of 0, 30 + 0 is
// already over.
TEST_F(AdPacingTest, TheCooldownGrowsUpToItsCapThenResetsOrHolds) {
    struct Case {
        float cooldown, change, cap;
        bool reset;
        float expected;
    };
    const Case cases[] = {
        {30, 10, 60, false, 40},  // under the cap: grows
        {50, 10, 60, false, 60},  // reaching the cap exactly is not over it
        {55, 10, 60, false, 60},  // over the cap: held at the cap
        {55, 10, 60, true, 30},   // over the cap: back to the default
        {30, 0, 0, true, 30},     // the launch values: over a cap of 0, back to the default
    };
    AdPacingTestAccess::setAvailable(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cooldown << " + " << c.change << " cap " << c.cap);
        // All four values are static and a showing changes the cooldown, so each case writes the
        // full set instead of building on the one before.
        Velmora_AdManager::interstitialCooldown = c.cooldown;
        Velmora_AdManager::adIntervalChange = c.change;
        Velmora_AdManager::maxCooldown = c.cap;
        Velmora_AdManager::resetCooldown = c.reset;
        pacing->ShowTestInterstitial();
        EXPECT_EQ(Velmora_AdManager::interstitialCooldown, c.expected);
    }
    EXPECT_FALSE(log.contains(kNotReady));
}

// The connection questions stand for the requests: 2 means one interstitial and one rewarded.
// Either condition alone, admin on or ads off, is enough to bring that to 0.
TEST_F(AdPacingTest, StartUpRequestsOnlyWithAdsOnAndAdminOff) {
    struct Case {
        int ads;
        bool admin;
        int asked;
    };
    for (const Case c : {Case{1, false, 2}, Case{1, true, 0}, Case{0, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "ads " << c.ads << " admin " << c.admin);
        engine::Prefs::setInt("ads", c.ads);
        Velmora_AdminMenu::Admin = c.admin;
        net.asked = 0;
        AdPacingTestAccess::sdkInitialized(*pacing);
        EXPECT_EQ(net.asked, c.asked);
    }
}

}  // namespace
