// The stand-in advertising SDK and store review: events only after the request, loads that
// fail offline or without fill, a rewarded video that pays only when watched to its end, an
// interstitial that can be closed only after its countdown, the game's input held meanwhile,
// the banner inside the safe area, and the review sheet.
#include "platform/ads/stand_in_ad_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/services/fake_services.h"
#include "platform/ads/stand_in_ad_view.h"
#include "platform/review/stand_in_review_service.h"
#include "platform/review/stand_in_review_sheet.h"
#include "tests/engine/engine_context.h"

namespace {

/// Reads the back key as the game's back handler does: a release seen through game input.
class GameBackKey : public engine::Component {
public:
    // Goes up by one on each frame that reports the key's release. Tests keep a reference to this
    // field, so the object holding it has to stay in the scene while they read it.
    int presses = 0;

protected:
    void update() override {
        if (engine::Input::keyUp(engine::Key::Escape)) ++presses;
    }
};

/// Counts game time each frame, as the bonus clock does.
class GameClock : public engine::Component {
public:
    // A sum of game seconds, not real ones: with the time scale at 0 the frame's delta adds
    // nothing, so a paused game leaves it where it was.
    float elapsed = 0;

protected:
    void update() override { elapsed += engine::Time::deltaTime(); }
};

// Drives one service through simulated time and reads its behaviour back from a list of event
// names. Tests that need no events, or a service of their own, leave out `record()`.
class StandInAdsTest : public ::testing::Test {
protected:
    // Declared first, so the engine is running before the service is built and is still there when
    // the service is destroyed.
    testutil::EngineContext ctx;
    // A reference to the installed fake: setting `net.online` changes what later loads find.
    FakeReachability& net = FakeReachability::install();
    StandInAdService sdk;
    // One list for every kind of event, in the order they were raised, so a test can check order
    // as well as presence.
    std::vector<std::string> events;

    // Call it once per test: a second call would add every handler again and each event would be
    // listed twice. The handlers hold `this`, and write into `events` for as long as `sdk` raises
    // anything.
    void record() {
        sdk.onInterstitialAdReady.add([this] { events.push_back("inter ready"); });
        sdk.onInterstitialAdLoadFailed.add([this](const AdError& e) {
            events.push_back("inter failed " + std::to_string(e.code));
        });
        sdk.onInterstitialAdOpened.add([this] { events.push_back("inter opened"); });
        sdk.onInterstitialAdShowSucceeded.add([this] { events.push_back("inter shown"); });
        sdk.onInterstitialAdShowFailed.add(
            [this](const AdError&) { events.push_back("inter show failed"); });
        sdk.onInterstitialAdClosed.add([this] { events.push_back("inter closed"); });
        sdk.onRewardedVideoAvailabilityChanged.add(
            [this](bool a) { events.push_back(a ? "video available" : "video unavailable"); });
        sdk.onRewardedVideoAdOpened.add([this] { events.push_back("video opened"); });
        sdk.onRewardedVideoAdEnded.add([this] { events.push_back("video ended"); });
        sdk.onRewardedVideoAdRewarded.add([this](const AdPlacement& p) {
            events.push_back("rewarded " + p.rewardName + " " + std::to_string(p.rewardAmount));
        });
        sdk.onRewardedVideoAdClosed.add([this] { events.push_back("video closed"); });
        sdk.onBannerAdLoaded.add([this] { events.push_back("banner loaded"); });
        sdk.onBannerAdLoadFailed.add([this](const AdError& e) {
            events.push_back("banner failed " + std::to_string(e.code));
        });
    }
    // Looks at everything since the start or the last `events.clear()`. A test that repeats an
    // action clears the list first, or an old entry would satisfy the check.
    bool saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    int count(const std::string& e) const {
        return int(std::count(events.begin(), events.end(), e));
    }

    /// Presses and releases the centre of the full-screen advertisement's close button.
    void tapClose() { tap(sdk.view()->closeButton()); }
    /// Presses and releases the centre of one of the advertisement's buttons.
    void tap(engine::GameObject* o) {
        // A failed assertion here leaves only this helper, not the calling test, which goes on and
        // reports its own failures too. The object's name is printed to tell which button was
        // hidden.
        ASSERT_TRUE(o->activeInHierarchy()) << o->name;
        engine::Canvas* canvas = ctx.scene().find("advertisements")->getComponent<engine::Canvas>();
        const auto box = o->getComponent<engine::RectTransform>()->canvasBox();
        // The button's box is in canvas units while a tap takes screen pixels, so the centre is
        // converted by the canvas it belongs to.
        ctx.tap(canvas->canvasToScreenPoint(box.center()));
        // Callers check the outcome straight after the tap, so the frames that handle it are run
        // here.
        ctx.frame();
        ctx.frame();
    }
    // Handlers go in before `init`, so that the events of the rewarded video that `init` starts
    // loading are recorded. The simulated second lets that load finish: online and with fill, a
    // video is available on return, but no interstitial, which has to be asked for.
    void initialise() {
        record();
        sdk.init("key");
        ctx.simulate(1);
    }
};

TEST_F(StandInAdsTest, LoadsAnswerAfterTheRequestAndWaitForInit) {
    record();
    sdk.loadInterstitial();
    sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
    // Twice the second that is enough for a load once `init` has been called, so the silence is
    // not just a slow load.
    ctx.simulate(2);
    EXPECT_TRUE(events.empty()) << "loads asked for before init wait for it";
    sdk.init("key");
    EXPECT_TRUE(events.empty()) << "nothing is raised inside the call";
    ctx.simulate(1);
    EXPECT_TRUE(saw("inter ready"));
    EXPECT_TRUE(saw("banner loaded"));
    EXPECT_TRUE(saw("video available"));
    EXPECT_TRUE(sdk.isInterstitialReady());
    EXPECT_TRUE(sdk.isRewardedVideoAvailable());
}

TEST_F(StandInAdsTest, LoadsFailOfflineWithoutFillOrWithoutAKey) {
    struct Case {
        const char* what;
        bool online;
        int fill;
        const char* key;
        const char* expected;
    };
    // Each row spoils one condition and keeps the other two good, so the code can come from that
    // condition alone: 520 offline, 509 without fill, 508 with an empty key.
    for (const Case c : {Case{"offline", false, 100, "key", "inter failed 520"},
                         Case{"no fill", true, 0, "key", "inter failed 509"},
                         Case{"no key", true, 100, "", "inter failed 508"}}) {
        SCOPED_TRACE(c.what);
        // A new service for each row, so nothing loaded or initialised by the row before can carry
        // over. The fixture's `sdk` is never initialised here.
        StandInAdService service;
        std::string got;
        service.onInterstitialAdLoadFailed.add(
            [&](const AdError& e) { got = "inter failed " + std::to_string(e.code); });
        net.online = c.online;
        // Set before `init`, because `init` also starts the rewarded load, which has to meet the
        // same conditions for the last check of the row to hold.
        StandInAdService::setFillRateOverride(c.fill);
        service.init(c.key);
        service.loadInterstitial();
        ctx.simulate(1);
        // `got` stays empty when no failure is raised, so this also catches a load that never
        // answers.
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(service.isInterstitialReady());
        EXPECT_FALSE(service.isRewardedVideoAvailable());
    }
}

TEST_F(StandInAdsTest, TheFillRateComesFromTheFlagElseTheStore) {
    engine::Prefs::setInt(StandInAdService::FillKey, 40);
    EXPECT_EQ(StandInAdService::fillRate(), 40);
    engine::Prefs::setInt(StandInAdService::FillKey, 250);
    EXPECT_EQ(StandInAdService::fillRate(), 100) << "kept within 0..100";
    // The store still holds 250, which reads as 100, so a result of 0 shows that the override wins
    // and that 0 counts as a value, not as no override.
    StandInAdService::setFillRateOverride(0);
    EXPECT_EQ(StandInAdService::fillRate(), 0);
}

TEST_F(StandInAdsTest, AnInterstitialClosesOnlyAfterItsCountdownAndHoldsTheGamesInput) {
    initialise();
    sdk.loadInterstitial();
    ctx.simulate(1);
    ASSERT_TRUE(sdk.isInterstitialReady());
    sdk.showInterstitial();
    StandInAdView* view = sdk.view();
    ASSERT_TRUE(view->fullScreenShowing());
    EXPECT_TRUE(engine::Input::captured()) << "the game reads no touch under the advertisement";
    // Has to stay shorter than `InterstitialSeconds`, or the button would rightly be there.
    ctx.simulate(2);
    EXPECT_FALSE(view->closeButton()->activeInHierarchy())
        << "no close button during the countdown";
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_TRUE(view->fullScreenShowing()) << "the back key waits for the countdown too";
    // With the 2.1 seconds already gone, a full countdown more is certain to be past its end,
    // whatever its length.
    ctx.simulate(StandInAdView::InterstitialSeconds);
    tapClose();
    EXPECT_FALSE(view->fullScreenShowing());
    EXPECT_FALSE(engine::Input::captured());
    // The advertisement is gone at once, but its closing event is given a frame to arrive.
    ctx.frame();
    const std::vector<std::string> shown{"inter opened", "inter shown", "inter closed"};
    // Only the last three entries are compared, as the load events of the video and the
    // interstitial come before them.
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()), shown);
    EXPECT_FALSE(sdk.isInterstitialReady()) << "a shown interstitial is used up";
}

// The same service is used across two engines. The advertisement left open belongs to the first,
// so neither its showing state nor its hold on input may stop a load in the second.
TEST_F(StandInAdsTest, AnAdShowingWhenItsEngineEndsDoesNotBlockTheNextRun) {
    initialise();
    sdk.loadInterstitial();
    ctx.simulate(1);
    sdk.showInterstitial();
    ASSERT_TRUE(sdk.view()->fullScreenShowing());
    {
        testutil::EngineContext next;  // a new run in the same process, as autoplay makes
        sdk.loadInterstitial();
        next.simulate(1);
        EXPECT_TRUE(sdk.isInterstitialReady());
        EXPECT_FALSE(engine::Input::captured());
    }
}

TEST_F(StandInAdsTest, ShowingWithNothingLoadedFails) {
    initialise();
    // `initialise()` loads a video only, so there is no interstitial to show. The failure is
    // raised on a later frame, not inside this call.
    sdk.showInterstitial();
    EXPECT_FALSE(sdk.view()->fullScreenShowing());
    ctx.frame();
    EXPECT_TRUE(saw("inter show failed"));
}

TEST_F(StandInAdsTest, TheBackPressesOfAVideoNeverReachTheGamesBackAction) {
    initialise();
    // Lives in the game's scene beside the advertisement and sees the same key, so any release
    // that the advertisement does not keep to itself is counted.
    auto* back = ctx.scene().createObject("back")->addComponent<GameBackKey>();
    const int& gameBacks = back->presses;
    ASSERT_TRUE(sdk.isRewardedVideoAvailable());
    sdk.showRewardedVideo();
    ctx.simulate(1);
    StandInAdView* view = sdk.view();
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_TRUE(view->confirmingClose()) << "back on an unfinished video asks first";
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_FALSE(view->confirmingClose()) << "back on the question resumes";
    EXPECT_TRUE(view->fullScreenShowing());
    // Pressed and not released: this press opens the question, and the video is then closed by
    // touch with the key still down. The release comes when no advertisement is left, and the
    // game's handler acts on releases, so it must still be withheld.
    ctx.keyPress(engine::Key::Escape);
    ctx.frame();
    tap(view->confirmCloseButton());
    EXPECT_FALSE(view->fullScreenShowing());
    ctx.simulate(0.3);  // the key is still held after the video has gone
    ctx.keyRelease(engine::Key::Escape);
    ctx.simulate(0.3);
    EXPECT_EQ(gameBacks, 0);
    // A whole new press and release after the held one, to show that withholding ends with that
    // one release.
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.1);
    EXPECT_EQ(gameBacks, 1) << "the next press is the game's again";
}

TEST_F(StandInAdsTest, ARewardedVideoPaysOnlyWhenWatchedToItsEnd) {
    initialise();
    ASSERT_TRUE(sdk.isRewardedVideoAvailable());
    sdk.showRewardedVideo();
    StandInAdView* view = sdk.view();
    // Half way is short of the end, so closing now must ask first.
    ctx.simulate(StandInAdView::RewardedSeconds / 2);
    tapClose();  // closed early: asked first, then forfeited
    ASSERT_TRUE(view->confirmingClose());
    EXPECT_TRUE(view->fullScreenShowing());
    EXPECT_FALSE(saw("video closed"));
    tap(view->confirmCloseButton());
    // Time for both the closing event and the load of the next video, which the test never asks
    // for.
    ctx.simulate(1);
    EXPECT_TRUE(saw("video closed"));
    EXPECT_EQ(count("rewarded Virtual Item 1"), 0);

    ASSERT_TRUE(sdk.isRewardedVideoAvailable()) << "the next video loads by itself";
    // From here the counts cover the second video alone.
    events.clear();
    sdk.showRewardedVideo();
    // Stops half a second before the end, where no reward may have come; the next second ends half
    // a second after it, where exactly one must have.
    ctx.simulate(StandInAdView::RewardedSeconds - 0.5);
    EXPECT_EQ(count("rewarded Virtual Item 1"), 0);
    ctx.simulate(1);
    EXPECT_EQ(count("rewarded Virtual Item 1"), 1);
    EXPECT_TRUE(saw("video ended"));
    EXPECT_TRUE(view->fullScreenShowing()) << "the player closes it";
    tapClose();  // watched: no question
    EXPECT_FALSE(view->confirmingClose());
    ctx.simulate(1);
    EXPECT_FALSE(view->fullScreenShowing());
    EXPECT_EQ(count("rewarded Virtual Item 1"), 1);
    // Being last, it shows that the next video became available after this one had closed.
    EXPECT_EQ(events.back(), "video available");
}

// In watched time, with R for `RewardedSeconds`: R - 2 before the question, R - 1 one second after
// resuming, so unpaid, and R + 0.5 after another 1.5, so paid. Were the five seconds of the
// question counted, the reward would have come while it was up.
TEST_F(StandInAdsTest, ResumingAVideoKeepsItsRewardAndTheQuestionHoldsItsClock) {
    initialise();
    sdk.showRewardedVideo();
    StandInAdView* view = sdk.view();
    ctx.simulate(StandInAdView::RewardedSeconds - 2);
    tapClose();
    ASSERT_TRUE(view->confirmingClose());
    ctx.simulate(5);  // time spent deciding is not video watched
    EXPECT_EQ(count("rewarded Virtual Item 1"), 0);
    tap(view->resumeButton());
    EXPECT_FALSE(view->confirmingClose());
    ctx.simulate(1);
    EXPECT_EQ(count("rewarded Virtual Item 1"), 0);
    ctx.simulate(1.5);
    EXPECT_EQ(count("rewarded Virtual Item 1"), 1);
    EXPECT_FALSE(saw("video closed"));
}

TEST_F(StandInAdsTest, AFailedVideoLoadIsRetriedByTheSdk) {
    // Before `initialise()`, since the first video load starts with `init` and has to fail.
    net.online = false;
    initialise();
    EXPECT_TRUE(saw("video unavailable"));
    net.online = true;
    // The wait before the retry, and a second for the load itself. The test makes no call in
    // between.
    ctx.simulate(StandInAdService::RewardedRetrySeconds + 1);
    EXPECT_TRUE(sdk.isRewardedVideoAvailable());
}

TEST_F(StandInAdsTest, TheBannerSitsAtTheBottomOfTheSafeArea) {
    // The safe area runs from y = 100 to 2240 on a screen 2340 high, leaving 100 pixels out at
    // each end. A banner placed by the screen's edge would be at y = 0 and fail the check below.
    engine::Screen::set(1080, 2340, {0, 100, 1080, 2140});
    initialise();
    sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
    ctx.simulate(1);
    StandInAdView* view = sdk.view();
    ASSERT_TRUE(view->bannerVisible());
    const engine::Rect r = view->bannerPixels();
    EXPECT_NEAR(r.y, 100, 0.5f) << "on the safe area's bottom edge";
    EXPECT_NEAR(r.width, 1080, 0.5f);
    EXPECT_GT(r.height, 50);
    EXPECT_LT(r.height, 200);

    events.clear();
    // Hiding keeps the loaded banner, so the next `loadBanner` shows it inside the call, with no
    // frame run and no new loaded event.
    sdk.hideBanner();
    EXPECT_FALSE(view->bannerVisible());
    sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);  // loaded already: shown again
    EXPECT_TRUE(view->bannerVisible());
    ctx.simulate(1);
    EXPECT_TRUE(events.empty()) << "no second load, so no load loop";
    sdk.destroyBanner();
    EXPECT_FALSE(view->bannerVisible());
}

TEST_F(StandInAdsTest, AFullScreenAdPausesTheGameAndEverythingResumesWhereItWas) {
    initialise();
    for (const bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded video" : "interstitial");
        sdk.loadInterstitial();
        ctx.simulate(1);
        // A clock of game time and a routine waiting on game time.
        auto* clock = ctx.scene().createObject("clock")->addComponent<GameClock>();
        const float& elapsed = clock->elapsed;
        bool waited = false;
        // The lambda is a temporary, gone after this statement, while the routine goes on. A
        // capture would die with it, so the flag is passed as a parameter: the routine keeps the
        // reference, and `waited` lives to the end of the pass.
        clock->startRoutine([](bool& done) -> engine::Routine {
            co_await engine::seconds(2);
            done = true;
        }(waited));
        // Uses up about one of the routine's two seconds, leaving it half way when the
        // advertisement opens.
        ctx.simulate(1);
        // A copy, whereas `elapsed` is a reference that follows the clock.
        const float before = elapsed;
        ASSERT_GT(before, 0.9f);

        rewarded ? sdk.showRewardedVideo() : sdk.showInterstitial();
        ASSERT_TRUE(sdk.view()->fullScreenShowing());
        // Long enough for a video to end and for the close button of either kind to be up. If the
        // routine counted this time it would finish here.
        ctx.simulate(StandInAdView::RewardedSeconds + 1);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_NEAR(elapsed, before, 0.02f) << "the bonus clock stands still under the ad";
        EXPECT_FALSE(waited);
        EXPECT_EQ(count("rewarded Virtual Item 1"), rewarded ? 1 : 0)
            << "the reward arrives while the game is paused";
        tapClose();
        EXPECT_EQ(engine::Time::timeScale(), 1);
        ctx.simulate(0.5);
        EXPECT_TRUE(saw(rewarded ? "video closed" : "inter closed"));
        EXPECT_NEAR(elapsed, before + 0.5f, 0.05f) << "and runs on from where it stood";
        // With the second before the advertisement and the 0.5 after it, game time reaches about
        // 2.1, just past the two the routine waits for.
        ctx.simulate(0.6);
        EXPECT_TRUE(waited);
        // Each pass makes its own clock, and clearing the events lets the reward count of the next
        // pass start from zero.
        ctx.scene().destroy(&clock->gameObject());
        events.clear();
    }
}

// Whatever ends the advertisement, the scale must return to what it was before the show, not
// simply to 1; the case at 0.5 tells the two apart.
TEST_F(StandInAdsTest, TheTimeScaleNeverStaysAtZero) {
    ctx.engine.scenes().add("Next", 0, [](engine::Scene& s) {
        s.createObject("next");
        // Runs while the advertisement is up, so it tries to undo the pause from outside.
        engine::Time::setTimeScale(1);  // as the launch scene does
    });
    // Declared before the cases because their steps hold it by reference; each pass puts a new
    // service in it.
    std::unique_ptr<StandInAdService> ads;
    struct Case {
        const char* name;
        float scaleBefore;
        std::function<void()> during;
        bool showing;  // the advertisement is still up after `during`
    };
    const std::vector<Case> cases{
        {"closed by the player", 1, [] {}, true},
        {"a slowed game keeps its scale", 0.5f, [] {}, true},
        {"a scene load under the ad", 1,
         [this] {
             ASSERT_TRUE(ctx.engine.scenes().loadNow(ctx.scene(), "Next"));
             ctx.frame();
             EXPECT_EQ(engine::Time::timeScale(), 0) << "still paused after the load";
         },
         true},
        {"a second ad asked for", 1,
         [&] {
             // `init` has loaded a video by now, so there is one to ask for. Had a second show
             // saved the scale again it would have saved the paused 0, and closing would leave the
             // game stopped.
             ads->showRewardedVideo();
             ads->showInterstitial();
             ctx.frame();
         },
         true},
        {"the service goes", 1, [&] { ads.reset(); }, false},
        {"the view is destroyed", 1,
         [&] {
             ctx.scene().destroy(&ads->view()->gameObject());
             ctx.frame();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads = std::make_unique<StandInAdService>();
        ads->init("key");
        ads->loadInterstitial();
        ctx.simulate(1);
        // Set after the load and just before the show, so this is the value to be paused and given
        // back.
        engine::Time::setTimeScale(c.scaleBefore);
        ads->showInterstitial();
        ASSERT_TRUE(ads->view()->fullScreenShowing());
        ctx.simulate(1);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        c.during();
        if (c.showing) {
            ctx.simulate(StandInAdView::InterstitialSeconds);
            // Closed with the back key, since `tapClose()` works on the fixture's `sdk` and not on
            // the service showing here.
            ctx.keyPressRelease(engine::Key::Escape);
            ctx.frame();
            ctx.frame();
            EXPECT_FALSE(ads->view()->fullScreenShowing());
        }
        ctx.frame();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.scaleBefore);
        // Puts the scale back for the next case, which would otherwise start at 0.5 after the
        // slowed one.
        engine::Time::setTimeScale(1);
        ads.reset();
        ctx.frame();
    }
}

class StandInReviewTest : public ::testing::Test {
protected:
    // Same order as in the advertising fixture: the engine is up before the review service is made
    // and outlasts it.
    testutil::EngineContext ctx;
    FakeReachability& net = FakeReachability::install();
    StandInReviewService review;
};

TEST_F(StandInReviewTest, ARequestCompletesLaterWithNoErrorOnlineAndAnErrorOffline) {
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        net.online = online;
        // 1 stands for no answer yet. The callback writes to this local, so its answer has to
        // arrive within the simulated second of the same pass.
        int code = 1;
        review.requestReviewFlow([&](int c, const ReviewInfo&) { code = c; });
        EXPECT_EQ(code, 1) << "not inside the call";
        ctx.simulate(1);
        EXPECT_EQ(code, online ? ReviewService::NoError : ReviewService::NetworkError);
    }
}

TEST_F(StandInReviewTest, TheSheetEndsTheFlowWhenSubmittedOrDismissed) {
    int done = 0;
    review.launchReviewFlow({"flow"}, [&] { ++done; });
    StandInReviewSheet* sheet = review.sheet();
    ASSERT_TRUE(sheet->showing());
    EXPECT_TRUE(engine::Input::captured());
    engine::Canvas* canvas = ctx.scene().find("store review")->getComponent<engine::Canvas>();
    // The fixture of the advertisements has its own tap for its own canvas; this one converts
    // through the canvas of the review sheet.
    auto tapAt = [&](engine::GameObject* o) {
        const auto box = o->getComponent<engine::RectTransform>()->canvasBox();
        ctx.tap(canvas->canvasToScreenPoint(box.center()));
        ctx.frame();
        ctx.frame();
    };
    tapAt(ctx.scene().find("review submit"));
    EXPECT_TRUE(sheet->showing()) << "no stars chosen: nothing to submit";
    std::vector<engine::GameObject*> stars;
    // The stars share one name, so a search by name cannot tell them apart. They are gathered in
    // child order, which makes index 3 the fourth star and gives a rating of 4.
    for (engine::Transform* t : ctx.scene().find("sheet")->transform().children())
        if (t->gameObject().name == "review star") stars.push_back(&t->gameObject());
    ASSERT_EQ(stars.size(), 5u);
    tapAt(stars[3]);
    EXPECT_EQ(sheet->stars(), 4);
    tapAt(ctx.scene().find("review submit"));
    ctx.frame();
    EXPECT_FALSE(sheet->showing());
    EXPECT_FALSE(engine::Input::captured());
    EXPECT_EQ(done, 1);

    // The same service runs a second flow. `done` must go from 1 to 2: 3 would mean that a
    // callback had run twice.
    review.launchReviewFlow({"flow"}, [&] { ++done; });
    auto* back = ctx.scene().createObject("back")->addComponent<GameBackKey>();
    const int& gameBacks = back->presses;
    ctx.keyPressRelease(engine::Key::Escape);  // the back key dismisses it
    ctx.simulate(0.1);
    EXPECT_FALSE(sheet->showing());
    EXPECT_EQ(done, 2);
    EXPECT_EQ(gameBacks, 0) << "the sheet's back press is not the game's too";
}

}  // namespace
