// One card at a time: the screens that come by themselves take turns, hints first, and a screen
// that goes without a word frees the queue. Then the real stand-ins: the review sheet, the
// promotion card and the interstitial asked for together show one after the other.
#include "platform/overlay_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "game/services/fake_services.h"
#include "platform/ads/stand_in_ad_service.h"
#include "platform/ads/stand_in_ad_view.h"
#include "platform/promo/promo_card.h"
#include "platform/promo/promo_package.h"
#include "platform/review/stand_in_review_service.h"
#include "platform/review/stand_in_review_sheet.h"
#include "tests/engine/engine_context.h"

namespace {

using K = OverlayQueue::Kind;

// A screen that is up from its show until the test closes it.
struct Screen {
    std::string name;
    std::vector<std::string>* shown;
    bool up = false;
    bool canShow = true;
    void ask(OverlayQueue& q, K kind) {
        q.request(
            kind,
            [this] {
                if (!canShow) return false;
                up = true;
                shown->push_back(name);
                return true;
            },
            [this] { return up; });
    }
};

class OverlayQueueTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    OverlayQueue& queue = OverlayQueue::current();
    std::vector<std::string> shown;
    Screen make(const char* name) { return Screen{name, &shown}; }
};

TEST_F(OverlayQueueTest, TheNextScreenShowsOnlyWhenTheOneUpHasGoneAndHintsGoFirst) {
    Screen review = make("review"), promo = make("promo"), inter = make("inter"),
           hint = make("hint");
    review.ask(queue, K::Review);
    promo.ask(queue, K::Promotion);
    inter.ask(queue, K::Interstitial);
    hint.ask(queue, K::Hint);
    EXPECT_EQ(shown, std::vector<std::string>{"review"});
    EXPECT_TRUE(queue.waiting(K::Promotion));
    ctx.frame();
    EXPECT_EQ(shown.size(), 1u) << "nothing new while the review is up";

    review.up = false;
    queue.pump();  // as a closing screen does: the hand-over is in the same frame
    EXPECT_EQ(shown, (std::vector<std::string>{"review", "hint"})) << "the hint jumps the line";
    hint.up = false;
    ctx.frame();  // a screen that says nothing is noticed by the next frame
    EXPECT_EQ(shown.back(), "promo");
    promo.up = false;
    ctx.frame();
    EXPECT_EQ(shown.back(), "inter");
    inter.up = false;
    ctx.frame();
    EXPECT_TRUE(queue.free());
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(OverlayQueueTest, AKindWaitsOnceCancelledOnesNeverShowAndAFailedShowPassesTheTurn) {
    Screen up = make("up"), first = make("first"), second = make("second"), broken = make("broken"),
           after = make("after");
    up.ask(queue, K::Review);
    first.ask(queue, K::Promotion);
    second.ask(queue, K::Promotion);  // replaces the first
    broken.canShow = false;
    broken.ask(queue, K::Interstitial);
    after.ask(queue, K::Hint);
    queue.cancel(K::Hint);
    EXPECT_FALSE(queue.waiting(K::Hint));
    up.up = false;
    ctx.frame();
    EXPECT_EQ(shown, (std::vector<std::string>{"up", "second"}));
    second.up = false;
    ctx.frame();
    EXPECT_TRUE(queue.free()) << "the interstitial could not show: nothing holds the screen";
    EXPECT_FALSE(queue.waiting(K::Interstitial));
}

TEST_F(OverlayQueueTest, AScreenThePlayerOpenedHoldsTheOthersWhileItIsUp) {
    bool video = true;
    queue.opened(K::Video, [&video] { return video; });
    Screen promo = make("promo");
    promo.ask(queue, K::Promotion);
    ctx.frame();
    EXPECT_TRUE(shown.empty());
    video = false;
    ctx.frame();
    EXPECT_EQ(shown, std::vector<std::string>{"promo"});
}

// The real stand-ins, as after NEXT on a chain that asks for a review: the review sheet, the
// promotion card and an interstitial all fall due within a few seconds.
class OverlayTurnsTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    FakeReachability& net = FakeReachability::install();
    StandInReviewService review;
    StandInAdService ads;
    PromoPackage promo{testing::TempDir() + "velmora-overlay-turns"};

    int up() {
        StandInReviewSheet* sheet = review.sheet();
        return int(sheet && sheet->showing()) + int(promo.card() && promo.card()->visible()) +
               int(ads.view() && ads.view()->fullScreenShowing());
    }
    /// Runs `seconds` and checks that no two screens are ever up together.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            ctx.frame();
            ASSERT_LE(up(), 1) << "two cards on screen at once";
        }
    }
};

TEST_F(OverlayTurnsTest, TheReviewThePromotionAndTheInterstitialShowOneAfterTheOther) {
    PromoRecord game;
    game.m_Name = "Tidal Tiles";
    game.m_PackageID = "org.example.tiles";
    game.m_ChanceWeight = 1;
    promo.addRecord(game, false);
    ads.init("key");
    ads.loadInterstitial();
    run(1);
    ASSERT_TRUE(ads.isInterstitialReady());

    bool reviewDone = false;
    review.launchReviewFlow(ReviewInfo{"stand-in review"}, [&reviewDone] { reviewDone = true; });
    ASSERT_TRUE(review.sheet()->showing());
    promo.newPromotion();
    ads.showInterstitial();
    run(promo.showDelay + 1);
    EXPECT_TRUE(review.sheet()->showing());
    EXPECT_EQ(promo.showing(), nullptr) << "due, but waiting for the sheet";
    EXPECT_TRUE(promo.scheduled());
    EXPECT_FALSE(ads.view()->fullScreenShowing());

    ctx.keyPressRelease(engine::Key::Escape);  // "Not now"
    run(0.2);
    EXPECT_TRUE(reviewDone);
    EXPECT_TRUE(ads.view()->fullScreenShowing()) << "the interstitial was due first: it goes next";
    run(StandInAdView::InterstitialSeconds + 0.5);
    EXPECT_EQ(promo.showing(), nullptr);
    ctx.keyPressRelease(engine::Key::Escape);
    run(0.2);
    ASSERT_NE(promo.showing(), nullptr) << "then the promotion";
    promo.closePromotion();
    run(0.1);
    EXPECT_EQ(up(), 0);
}

TEST_F(OverlayTurnsTest, WithNothingElseUpThePromotionKeepsItsOwnDelay) {
    PromoRecord game;
    game.m_Name = "Paper Peaks";
    game.m_PackageID = "org.example.peaks";
    game.m_ChanceWeight = 1;
    promo.addRecord(game, false);
    promo.newPromotion();
    run(promo.showDelay - 0.1);
    EXPECT_EQ(promo.showing(), nullptr);
    run(0.2);
    EXPECT_NE(promo.showing(), nullptr) << "not later than its schedule";
}

}  // namespace
