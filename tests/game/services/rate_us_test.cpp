// The rate-us flow: when it is due (level, cool-down by day of the year, version rated high),
// what starting it does, how a rating is routed, and the star row.
#include "game/services/rate_us.h"

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/core/level.h"
#include "game/hole/player_controller.h"
#include "game/motion/moves.h"
#include "game/motion/popup_controller.h"
#include "game/services/ad_manager.h"
#include "game/services/ad_pacing.h"
#include "game/services/fake_services.h"
#include "game/services/star_selector.h"
#include "platform/review/review_service.h"
#include "tests/engine/engine_context.h"

namespace {

// Drives the flow through repeated scene loads: the fixture installs the fakes and replaces the
// source of the date, and `load` stores a level and creates a fresh flow whose decision is read
// from the static ShowRateUs. The preferences `rate_day` and `version` carry state from one load
// to the next, so tests delete or set them wherever a case needs a known start. The review fake
// only counts requests and never calls back, so the tests see that a review was asked for but not
// what follows an answer.
class FakeReview : public ReviewService {
public:
    int requests = 0;
    void requestReviewFlow(RequestDone) override { ++requests; }
    void launchReviewFlow(const ReviewInfo&, LaunchDone) override {}
};

class RateUsTest : public ::testing::Test {
protected:
    RateUsTest() {
        auto fake = std::make_unique<FakeReview>();
        // Taken before the move, because the service owns the fake afterwards and the tests still
        // need to read its counter.
        review = fake.get();
        ReviewService::install(std::move(fake));
        // The lambda reads `day` at each call, so a test moves the calendar just by assigning the
        // member.
        Velmora_RateUs::dayOfYear = [this] { return day; };
        ctx.scene().createObject("moves")->addComponent<Velmora_Moves>();
        popup = ctx.scene().createObject("popup")->addComponent<Velmora_PopupController>();
        front = ctx.scene().createObject("ads")->addComponent<AdManager>();
        player = ctx.scene().createObject("player")->addComponent<Velmora_PlayerController>();
        // Input starts enabled, so a test that finds it off after a load knows that the flow
        // switched it off.
        player->enableInput();
    }
    /// A new load of the scene that holds the flow, on `today` with the stored `level`.
    Velmora_RateUs* load(int level) {
        // Stored before the component is created, so the level is in place whenever the flow reads
        // it.
        engine::Prefs::setInt("level", level);
        engine::GameObject* o = ctx.scene().createObject("rate us");
        auto* r = o->addComponent<Velmora_RateUs>();
        ctx.frame();
        return r;
    }
    /// The decision a load of the scene makes at the stored `level`.
    bool dueAt(int level) {
        load(level);
        return Velmora_RateUs::ShowRateUs;
    }
    /// A popup content with a star row of five, as the scene builds it.
    Velmora_StarSelector* stars(Velmora_RateUs* r) {
        engine::GameObject* content = ctx.scene().createObject("content");
        auto* s = content->addComponent<Velmora_StarSelector>();
        // The two icons share a shape and differ in colour. Their red channel, 1 for full and 0.5
        // for empty, is what the star row test counts.
        s->full = {engine::Icon::Star, {1, 1, 0, 1}};
        s->empty = {engine::Icon::Star, {0.5f, 0.5f, 0.5f, 1}};
        for (int i = 0; i < 5; ++i)
            s->stars.push_back(ctx.scene()
                                   .createObject("star", &content->transform())
                                   ->addComponent<engine::Image>());
        r->velmoraStars = s;
        r->rateUsPopup = content;
        r->starsFace = ctx.scene().createObject("stars face", &content->transform());
        r->tellUsFace = ctx.scene().createObject("tell us face", &content->transform());
        r->tellUsFace->setActive(false);
        return s;
    }

    testutil::EngineContext ctx;
    FakeServices services;
    FakeReview* review = nullptr;
    Velmora_PopupController* popup = nullptr;
    AdManager* front = nullptr;
    Velmora_PlayerController* player = nullptr;
    // Far enough from the end of the year that day + 1 and day + 7, here 101 and 107, are still
    // real day numbers.
    int day = 100;
};

TEST_F(RateUsTest, DueOnlyAtLevelsTwoAndNineOfEveryFifty) {
    struct Case {
        int level;
        bool due;
    };
    // A level is due when its remainder by 50 is 2 or 9: 52 and 102 leave 2, 59 and 109 leave 9,
    // while 50 leaves 0 and 51 leaves 1.
    for (const Case c : {Case{2, true}, Case{9, true}, Case{52, true}, Case{59, true},
                         Case{102, true}, Case{109, true}, Case{0, false}, Case{3, false},
                         Case{50, false}, Case{51, false}, Case{8, false}, Case{10, false}}) {
        SCOPED_TRACE(c.level);
        // A due load stores a cool-down day, which would hold back the next due case, so each case
        // starts without one.
        engine::Prefs::deleteKey("rate_day");
        engine::Prefs::deleteKey("version");
        engine::Prefs::setInt("level", c.level);
        EXPECT_EQ(dueAt(c.level), c.due);
    }
}

TEST_F(RateUsTest, AFirstRunAtLevelTwoAsksTheStoreAndCoolsDownADay) {
    engine::LogCapture log;
    load(2);
    EXPECT_TRUE(Velmora_RateUs::ShowRateUs);
    EXPECT_EQ(engine::Prefs::getInt("rate_day", -1), day + 1) << "tomorrow's day number";
    EXPECT_EQ(review->requests, 1) << "the in-app review through the ad front";
    EXPECT_FALSE(player->inputEnabled());
    const auto& lines = log.lines();
    // The search compares whole lines, so "init  android" cannot match here. The line right after
    // the match is then checked, which also fixes the order of the two.
    const auto init = std::find(lines.begin(), lines.end(), "init");
    ASSERT_NE(init, lines.end());
    ASSERT_NE(init + 1, lines.end());
    EXPECT_EQ(*(init + 1), "init  android");
    engine::GameObject* fallback = ctx.scene().find("review panel");
    ASSERT_NE(fallback, nullptr) << "an empty fallback panel, shown at once";
    EXPECT_EQ(fallback->transform().childCount(), 0);

    // The pacing component swallows interstitials while the flow is due.
    engine::LogCapture pacingLog;
    // The pacing state is static and could carry over from earlier use, so it is reset before the
    // component is created.
    Velmora_AdManager::resetStatics();
    auto* pacing = ctx.scene().createObject("pacing")->addComponent<Velmora_AdManager>();
    pacing->showInterstitial();
    pacing->showInterstitial();
    EXPECT_FALSE(pacingLog.contains("SHOW ADS"));
}

TEST_F(RateUsTest, TheCoolDownIsCountedInDaysOfTheYearOnly) {
    engine::Prefs::setInt("level", 9);
    load(9);  // due: cools down a day
    EXPECT_FALSE(dueAt(9)) << "not again the same day";
    // The load on day 100 stored 101, so this is the first day that reaches the stored number.
    day = 101;
    EXPECT_TRUE(dueAt(9));

    // Seven days from day 362 is 369, which no date reaches; from day 10 it is 17.
    struct Case {
        int stored, today;
        bool due;
    };
    // The flow is due once today is at least the stored day: 17 against 17 passes and 16 does not.
    // No year is stored, so day 1 of a new year still counts as earlier than 17.
    for (const Case c :
         {Case{369, 366, false}, Case{369, 1, false}, Case{369, 200, false}, Case{17, 16, false},
          Case{17, 1, false}, Case{17, 17, true}, Case{17, 300, true}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " today " << c.today);
        // A due load overwrites this key with a day of its own, so it is set again for each case.
        engine::Prefs::setInt("rate_day", c.stored);
        day = c.today;
        EXPECT_EQ(dueAt(2), c.due);
    }
}

TEST_F(RateUsTest, AHighRatingEndsTheFlowForThisVersion) {
    for (int r : {4, 5}) {
        SCOPED_TRACE(r);
        engine::Prefs::deleteKey("rate_day");
        engine::Prefs::deleteKey("version");
        day = 100;
        Velmora_RateUs* flow = load(2);
        stars(flow)->rate = r;
        flow->onRateClicked();
        // Today's 100 plus 7 replaces the 101 that the load itself had stored.
        EXPECT_EQ(engine::Prefs::getInt("rate_day", -1), 107);
        EXPECT_EQ(engine::Prefs::getString("version", ""), engine::Application::version());
        EXPECT_TRUE(player->inputEnabled()) << "the hole's input is back";
        // Each of these days has reached the stored 107 and level 52 is a due one, so only the
        // stored version can hold the flow back.
        for (int d : {107, 200, 366}) {
            day = d;
            EXPECT_FALSE(dueAt(52)) << "whatever the date, in the same version";
        }
        engine::Prefs::setString("version", "0.0.1");  // the app was updated since
        day = 107;
        EXPECT_TRUE(dueAt(52));
    }
}

TEST_F(RateUsTest, ALowRatingNeverAsksAgainAndOpensTellUs) {
    for (int r : {1, 2, 3}) {
        SCOPED_TRACE(r);
        engine::Prefs::deleteKey("rate_day");
        Velmora_RateUs* flow = load(2);
        stars(flow)->rate = r;
        flow->onRateClicked();
        // No day number goes above 366, so a stored value of 10000 or more can never be reached
        // and the ordinary day comparison blocks the flow for good.
        EXPECT_GE(engine::Prefs::getInt("rate_day", -1), 10000);
        // The faces swap between 0.2 and 0.3 seconds after the rating, so the test looks once on
        // each side of that moment.
        ctx.simulate(0.2);
        EXPECT_FALSE(flow->tellUsFace->activeSelf()) << "after the pop-out";
        ctx.simulate(0.1);
        EXPECT_TRUE(flow->tellUsFace->activeSelf());
        EXPECT_FALSE(flow->starsFace->activeSelf());
        EXPECT_EQ(popup->content(), flow->rateUsPopup.get());
        for (int d : {1, 200, 366}) {
            day = d;
            EXPECT_FALSE(dueAt(2));
        }
        day = 100;
    }
}

TEST_F(RateUsTest, CloseAndSendGiveTheHoleItsInputBack) {
    engine::LogCapture log;
    Velmora_RateUs* flow = load(2);
    EXPECT_FALSE(player->inputEnabled());
    flow->closedFromButton();
    EXPECT_TRUE(player->inputEnabled());
    // Closing without a rating costs the same seven days as a high one: 107 in place of the 101
    // from the load.
    EXPECT_EQ(engine::Prefs::getInt("rate_day", -1), day + 7);

    // Closing has already given the input back, so it is switched off by hand to let the last
    // check depend on sendMail alone.
    player->disableInput();
    flow->sendMail();
    EXPECT_TRUE(log.contains("send mail"));
    EXPECT_TRUE(player->inputEnabled());
}

TEST_F(RateUsTest, SubmitLooksDisabledAndDoesNothingUntilAStarIsChosen) {
    engine::Prefs::deleteKey("rate_day");
    engine::Prefs::deleteKey("version");
    // Level 3 is not due, so the load stores no cool-down. That lets the later check for -1 show
    // that neither opening the popup nor submitting without a star wrote one.
    Velmora_RateUs* flow = load(3);
    Velmora_StarSelector* row = stars(flow);
    engine::GameObject* face = ctx.scene().createObject("submit", &flow->starsFace->transform());
    auto* look = face->addComponent<engine::Image>();
    auto* submit = face->addComponent<engine::Button>();
    int presses = 0;
    submit->onClick.add([&] {
        ++presses;
        flow->onRateClicked();
    });
    flow->submit = submit;
    flow->showRatePopup();
    ctx.simulate(0.3);
    ASSERT_EQ(popup->content(), flow->rateUsPopup.get());

    EXPECT_FALSE(submit->isInteractable()) << "no star yet";
    EXPECT_LT(look->tint().a, 1.0f) << "and it looks it";
    submit->click();
    EXPECT_EQ(presses, 0);
    flow->onRateClicked();  // even reached directly, no star is no rating
    ctx.simulate(0.3);
    EXPECT_EQ(popup->content(), flow->rateUsPopup.get()) << "the popup stays open";
    EXPECT_TRUE(flow->starsFace->activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("rate_day", -1), -1);
    EXPECT_EQ(engine::Prefs::getString("version", ""), "");
    EXPECT_FALSE(player->inputEnabled());

    row->clicked(5);
    // One frame is allowed for the chosen star to reach the button's state.
    ctx.frame();
    EXPECT_TRUE(submit->isInteractable());
    EXPECT_EQ(look->tint().a, 1.0f);
    submit->click();
    EXPECT_EQ(presses, 1);
    // Five stars take the high rating path, which is the one that stores the version.
    EXPECT_EQ(engine::Prefs::getString("version", ""), engine::Application::version());
    EXPECT_TRUE(player->inputEnabled());

    flow->showRatePopup();  // opened again: the stars are cleared, and so is the button
    ctx.frame();
    EXPECT_FALSE(submit->isInteractable());
}

TEST_F(RateUsTest, TheStarRowFillsUpToTheClickedStar) {
    engine::LogCapture log;
    Velmora_RateUs* flow = load(3);
    Velmora_StarSelector* row = stars(flow);
    auto filled = [&] {
        int n = 0;
        for (const auto& s : row->stars) n += s->color().r == 1 ? 1 : 0;
        return n;
    };
    row->clicked(3);
    EXPECT_EQ(row->rate, 3);
    EXPECT_EQ(filled(), 3);
    EXPECT_TRUE(log.contains("3"));
    EXPECT_EQ(row->stars[3]->color().r, 0.5f) << "the fourth is hollow";
    // Zero is accepted and empties the row, and the five that follows fills it from empty, so both
    // ends of the range are covered.
    row->clicked(0);
    EXPECT_EQ(filled(), 0);
    row->clicked(5);
    EXPECT_EQ(filled(), 5);
}

}  // namespace
