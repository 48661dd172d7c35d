// The front, its adapter and the stand-in SDK together: what a player meets when no
// advertisement fills or the device is offline, and an interstitial that shows and is closed.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/level.h"
#include "game/game_fixture.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "game/services/mediation_ad_manager.h"
#include "platform/ads/stand_in_ad_service.h"
#include "platform/ads/stand_in_ad_view.h"

namespace {

class AdPathsTest : public ::testing::Test {
protected:
    AdPathsTest() { AdService::install(std::make_unique<StandInAdService>()); }
    // Connection and fill rate are set first because the loads during the 2 s of start-up depend
    // on them. The interval of 0 comes last, with two frames for it to run out, so a test begins
    // with an interstitial due.
    void start(bool online, int fill) {
        net.online = online;
        StandInAdService::setFillRateOverride(fill);
        front = ctx.scene().createObject("ads")->addComponent<AdManager>();
        ctx.simulate(2);  // start-up, init and the first loads
        front->setInterval(0);
        ctx.frame();
        ctx.frame();
    }
    StandInAdService& sdk() { return static_cast<StandInAdService&>(AdService::current()); }

    testutil::EngineContext ctx;
    FakeReachability& net = FakeReachability::install();
    FakePromo& promo = FakePromo::install();
    gametest::DormantGame game{ctx.scene()};
    engine::LogCapture log;
    // Null until start() has run; each test calls that first.
    AdManager* front = nullptr;
};

// The device is online here, so the failure comes from the fill rate alone. The refused
// interstitial still uses up the pause, whereas the refused video leaves nothing behind that could
// pay later.
TEST_F(AdPathsTest, WithNoFillTheLoadFailsAndNothingIsShownOrPaid) {
    start(true, 0);
    EXPECT_TRUE(log.contains("InterstitialAdLoadFailedEvent 509 - No ads to show"));
    EXPECT_FALSE(front->mediation->interstitialInitialised());
    front->Inter();
    EXPECT_TRUE(log.contains("interstitial not ready"));
    EXPECT_FALSE(front->canshowInter) << "the pause starts all the same";
    EXPECT_FALSE(sdk().view()->fullScreenShowing());

    int wins = 0;
    game->onGameWin.add([&] { ++wins; });
    front->Reward("CountinueLevel");
    EXPECT_TRUE(log.contains("no rewarded video available"));
    // Long enough for a video or reward that was merely delayed to turn up.
    ctx.simulate(15);
    EXPECT_EQ(wins, 0);
    EXPECT_FALSE(sdk().view()->fullScreenShowing());
}

// A fill rate of 100 rules out the other cause of failure: what stops this load is the missing
// connection.
TEST_F(AdPathsTest, OfflineTheFailedLoadIsNotRetriedAndNoInterstitialIsAskedFor) {
    start(false, 100);
    EXPECT_TRUE(log.contains("InterstitialAdLoadFailedEvent 520 - No internet connection"));
    EXPECT_TRUE(log.contains("Error. Check internet connection!"));
    // Drops the failure from start-up, so the check below speaks only of the 3 s that follow.
    log.clear();
    ctx.simulate(3);
    EXPECT_FALSE(log.contains("InterstitialAdLoadFailedEvent")) << "no retry while offline";
    front->Inter();
    EXPECT_TRUE(front->canshowInter) << "offline the request does nothing";
    // The missing line shows where the request stopped: at the connection test, before readiness
    // was looked at.
    EXPECT_FALSE(log.contains("interstitial not ready"));
}

TEST_F(AdPathsTest, AFilledInterstitialShowsOnceAndTheNextOneLoadsAfterItCloses) {
    start(true, 100);
    ASSERT_TRUE(front->mediation->interstitialInitialised());
    front->Inter();
    // No frame runs between the two calls, so even an interval of 0 has not run out again and the
    // second request is refused. The log count below confirms a single show.
    front->Inter();
    StandInAdView* view = sdk().view();
    EXPECT_TRUE(view->fullScreenShowing());
    // The close button has to be active before it can be tapped, so the clock runs half a second
    // past the interstitial's length.
    ctx.simulate(StandInAdView::InterstitialSeconds + 0.5);
    ASSERT_TRUE(view->closeButton()->activeInHierarchy());
    const auto& lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ads: show interstitial"), 1);
    engine::Canvas* canvas = nullptr;
    // Climbs from the button to the nearest canvas, which is needed to turn the button's box into
    // a screen point for the tap.
    for (engine::Transform* t = &view->closeButton()->transform(); t && !canvas; t = t->parent())
        canvas = t->gameObject().getComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    const auto box = view->closeButton()->getComponent<engine::RectTransform>()->canvasBox();
    ctx.tap(canvas->canvasToScreenPoint(box.center()));
    // Gives the closed event time to reach the adapter and the load it starts time to fill; the
    // adapter and the SDK must then both report an interstitial ready.
    ctx.simulate(1);
    EXPECT_FALSE(view->fullScreenShowing());
    EXPECT_TRUE(log.contains("InterstitialAdClosedEvent"));
    EXPECT_TRUE(front->mediation->interstitialInitialised()) << "the next one is ready";
    EXPECT_TRUE(sdk().isInterstitialReady());
}

}  // namespace
