// The front's events: what the advertisements did reaches the game's listeners once, and only
// while they listen. With the fake SDK (the test raises its events) and with the stand-in (a
// player who watches a video to its end, or leaves it early).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/game_fixture.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "game/ui/click_listener.h"
#include "platform/ads/stand_in_ad_service.h"
#include "platform/ads/stand_in_ad_view.h"
#include "tests/engine/engine_context.h"

namespace {

using Journal = std::vector<std::string>;

/// Listens to the front from start to onDestroy, as the game's listeners do, and writes what it
/// hears into a journal that outlives it.
class AdSpy : public engine::Component {
public:
    // Assigned right after addComponent and before the frame that runs start(). The handlers
    // dereference it without a null test, so it must point at a living journal whenever the front
    // raises an event.
    Journal* journal = nullptr;

protected:
    // Reads AdManager::instance once, so the front has to be registered before this runs; with no
    // front the spy stays silent rather than failing. The handlers added here must match the ones
    // onDestroy removes, pair by pair.
    void start() override {
        _front = AdManager::instance;
        AdManager* f = _front.get();
        if (!f) return;
        f->onRewardEarned.add(this, &AdSpy::reward);
        f->onVideoClosedEarly.add(this, &AdSpy::closedEarly);
        f->onVideoUnavailable.add(this, &AdSpy::unavailable);
        f->onAdShown.add(this, &AdSpy::shown);
    }
    // Works on the front remembered by start(), not on AdManager::instance, so the handlers come
    // off the same object they were added to. Null, as when start() never ran, means there is
    // nothing to remove.
    void onDestroy() override {
        AdManager* f = _front.get();
        if (!f) return;
        f->onRewardEarned.remove(this, &AdSpy::reward);
        f->onVideoClosedEarly.remove(this, &AdSpy::closedEarly);
        f->onVideoUnavailable.remove(this, &AdSpy::unavailable);
        f->onAdShown.remove(this, &AdSpy::shown);
    }

private:
    void reward(const std::string& kind) { journal->push_back("reward " + kind); }
    void closedEarly(const std::string& kind) { journal->push_back("closed early " + kind); }
    void unavailable(const std::string& kind) { journal->push_back("unavailable " + kind); }
    void shown(AdManager::Format format) {
        journal->push_back(format == AdManager::Format::Interstitial ? "shown interstitial"
                                                                     : "shown video");
    }
    engine::Ref<AdManager> _front;
};

class AdEventsTest : public ::testing::Test {
protected:
    // The body runs after the member initialisers below, so the front and the spy are already in
    // the scene when the first frame starts them.
    AdEventsTest() {
        ctx.frame();  // the front's and the spy's start: the adapter is added, the spy listens
        ctx.frame();  // the adapter's start: the SDK is initialised
    }
    // Gives the spy its journal but runs no frame: the new spy hears nothing until the caller's
    // next ctx.frame() has run its start().
    AdSpy* addSpy(Journal& journal) {
        auto* spy = ctx.scene().createObject("spy")->addComponent<AdSpy>();
        spy->journal = &journal;
        return spy;
    }

    // Members are built in the order they are declared. The scene has to exist before the objects
    // made in it, and the journal before the spy that points at it, so moving these lines can
    // break the fixture.
    testutil::EngineContext ctx;
    FakeServices services;
    gametest::DormantGame game{ctx.scene()};
    // In the scene ahead of the spy, whose start() looks for AdManager::instance.
    AdManager* front = ctx.scene().createObject("ads")->addComponent<AdManager>();
    Journal heard;
    AdSpy* spy = addSpy(heard);
    engine::LogCapture log;
};

// Reward() is the request and earn() is the SDK's rewarded event; the front raises onRewardEarned
// for the second, not the first. The request is used up by that event, so the repeated earn() has
// no kind left to pay and the journal stays at one line.
TEST_F(AdEventsTest, EachRewardKindReachesAListenerOnceAndOnlyWhenTheVideoPays) {
    for (const std::string kind : {AdManager::ContinueReward, AdManager::SkipReward}) {
        SCOPED_TRACE(kind);
        heard.clear();
        front->Reward(kind);
        EXPECT_TRUE(heard.empty()) << "asking for the video pays nothing yet";
        services.ads.earn();
        EXPECT_EQ(heard, Journal{"reward " + kind});
        services.ads.earn();
        services.ads.onRewardedVideoAdClosed();
        EXPECT_EQ(heard, Journal{"reward " + kind})
            << "a second rewarded event without a new request pays nothing, and a close after "
               "the reward is no early close";
    }
    heard.clear();
    // Differs from ContinueReward, "CountinueLevel", in letter case alone, so this also shows that
    // kinds are compared exactly.
    front->Reward("countinuelevel");  // a kind nobody pays: not raised
    services.ads.earn();
    EXPECT_TRUE(heard.empty());
}

TEST_F(AdEventsTest, AVideoClosedBeforeItsRewardRaisesTheEarlyCloseAndNoReward) {
    // The listener that would pay a skip is present on purpose: without it LevelToOpen could not
    // move, and the last check would prove nothing.
    ctx.scene().createObject("clicks")->addComponent<Velmora_ClickListener>();
    ctx.frame();  // the listener's start
    services.ads.onRewardedVideoAdClosed();
    EXPECT_TRUE(heard.empty()) << "a close with no video asked for is no early close";
    // A skip paid by mistake would turn this 6 into 7.
    Velmora_GameConfig::LevelToOpen = 6;
    front->Reward(AdManager::SkipReward);
    services.ads.onRewardedVideoAdClosed();
    EXPECT_EQ(heard, Journal{"closed early " + std::string(AdManager::SkipReward)});
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 6) << "nothing was skipped";
}

// The two opened events are raised straight from the fake, with no request before them, while the
// third line comes from the front itself, which finds no video when asked. The journal is compared
// as a whole, so the order counts too.
TEST_F(AdEventsTest, AdsShownAndVideosMissingAreRaisedWithWhatTheyWere) {
    services.ads.onInterstitialAdOpened();
    services.ads.onRewardedVideoAdOpened();
    services.ads.videoAvailable = false;
    front->Reward(AdManager::ContinueReward);
    EXPECT_EQ(heard, (Journal{"shown interstitial", "shown video",
                              "unavailable " + std::string(AdManager::ContinueReward)}));
}

TEST_F(AdEventsTest, AGoneListenerHearsNothingAndTheOthersStillDo) {
    Journal other;
    // A second journal keeps the two spies apart: after the first one is destroyed, a line in
    // heard could come from nowhere but a handler left behind.
    addSpy(other);
    ctx.frame();  // the second spy's start
    // The frame that follows lets the destruction finish, and with it the onDestroy that takes the
    // handlers off. The spy pointer must not be used after that.
    ctx.scene().destroy(&spy->gameObject());
    ctx.frame();
    front->Reward(AdManager::ContinueReward);
    services.ads.earn();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(other, Journal{"reward " + std::string(AdManager::ContinueReward)});
}

// The same request and reward are made twice, with the click listener and then without it:
// LevelToOpen goes from 6 to 7 and stays at 7. The spy's two lines show that the second reward was
// raised and simply had no one to act on it.
TEST_F(AdEventsTest, TheSkipIsPaidByTheListeningClickListenerAndByNoneOnceItIsGone) {
    auto* clicks = ctx.scene().createObject("clicks")->addComponent<Velmora_ClickListener>();
    ctx.frame();  // the listener's start
    Velmora_GameConfig::LevelToOpen = 6;
    front->Reward(AdManager::SkipReward);
    services.ads.earn();
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 7);

    ctx.scene().destroy(&clicks->gameObject());
    ctx.frame();
    front->Reward(AdManager::SkipReward);
    services.ads.earn();
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 7) << "a gone listener skips nothing";
    EXPECT_EQ(heard.size(), 2u) << "the spy heard both rewards";
}

TEST_F(AdEventsTest, TheContinueIsPaidByTheControllerThatListens) {
    // A reference to the running count, not a copy, so the checks below see wins that happen
    // later.
    const int& wins = game.chainOfOneClearedLevel();
    // The dormant controller never starts, so the test subscribes it as its start would.
    front->onRewardEarned.add(game.controller, &Velmora_GameController::rewardEarned);
    // The skip goes first and must leave the count at 0; otherwise the final 1 could not be
    // credited to the continue reward.
    front->Reward(AdManager::SkipReward);
    services.ads.earn();
    EXPECT_EQ(wins, 0) << "a skip is not the controller's";
    front->Reward(AdManager::ContinueReward);
    services.ads.earn();
    EXPECT_EQ(wins, 1);
    // Subscribed by hand, so unsubscribed by hand: the controller's own start and its counterpart
    // take no part here.
    front->onRewardEarned.remove(game.controller, &Velmora_GameController::rewardEarned);
}

TEST_F(AdEventsTest, ARewardWithNobodyListeningSaysSo) {
    // The fixture's spy listens to onRewardEarned as well, so it has to go before the front can
    // find itself without a listener.
    ctx.scene().destroy(&spy->gameObject());
    ctx.frame();
    front->Reward(AdManager::ContinueReward);
    services.ads.earn();
    EXPECT_TRUE(log.contains("reward 'CountinueLevel' earned with nothing in the scene to pay it"));
}

/// The stand-in SDK on screen: the player watches one video to its end and leaves the next.
class AdEventsStandInTest : public ::testing::Test {
protected:
    AdEventsStandInTest() { AdService::install(std::make_unique<StandInAdService>()); }
    // The cast holds only while the service installed by the constructor is the current one; a
    // test that installs another must not call this.
    StandInAdView& view() { return *static_cast<StandInAdService&>(AdService::current()).view(); }
    // Taps the middle of a UI object through the ordinary input path: its box is in canvas units,
    // so the nearest canvas converts the centre to a screen point. A failed ASSERT leaves this
    // helper but not the calling test.
    void tapObject(engine::GameObject* object) {
        engine::Canvas* canvas = nullptr;
        // Begins at the object itself and climbs until a canvas is found or the root has been
        // passed, in which case canvas stays null.
        for (engine::Transform* t = &object->transform(); t && !canvas; t = t->parent())
            canvas = t->gameObject().getComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr);
        const auto box = object->getComponent<engine::RectTransform>()->canvasBox();
        ctx.tap(canvas->canvasToScreenPoint(box.center()));
    }

    testutil::EngineContext ctx;
    FakeReachability& net = FakeReachability::install();
    FakePromo& promo = FakePromo::install();
    gametest::DormantGame game{ctx.scene()};
    Journal heard;
};

TEST_F(AdEventsStandInTest, AWatchedVideoPaysOnceAndALeftOneOnlyClosesEarly) {
    // Set before the front exists, because the first loads happen during start-up and a load that
    // did not fill would leave nothing to watch.
    StandInAdService::setFillRateOverride(100);
    AdManager* front = ctx.scene().createObject("ads")->addComponent<AdManager>();
    ctx.scene().createObject("spy")->addComponent<AdSpy>()->journal = &heard;
    ctx.simulate(2);  // start-up, init and the first loads
    const std::string cont = AdManager::ContinueReward, skip = AdManager::SkipReward;

    front->Reward(cont);
    // Half a second past the end, so the reward has been raised while the video is still on
    // screen.
    ctx.simulate(StandInAdView::RewardedSeconds + 0.5);
    EXPECT_EQ(heard, (Journal{"shown video", "reward " + cont}));
    // The finished video closes at once, and the next one loads.
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(2);
    ASSERT_FALSE(view().fullScreenShowing());

    heard.clear();
    front->Reward(skip);
    // One second in, the video is unfinished, so Escape brings up the confirmation instead of
    // closing at once as it did above.
    ctx.simulate(1);
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.2);
    ASSERT_TRUE(view().confirmingClose());
    tapObject(view().confirmCloseButton());
    // Runs on for the length of a whole video after leaving, so a reward that arrived late would
    // show up in the journal.
    ctx.simulate(StandInAdView::RewardedSeconds);
    EXPECT_FALSE(view().fullScreenShowing());
    EXPECT_EQ(heard, (Journal{"shown video", "closed early " + skip}));

    heard.clear();
    // An interval of 0 still needs frames to run out, hence the two before Inter(); without them
    // the request could fall inside the pause.
    front->setInterval(0);
    ctx.frame();
    ctx.frame();
    front->Inter();
    ctx.simulate(0.2);
    EXPECT_EQ(heard, Journal{"shown interstitial"});
}

}  // namespace
