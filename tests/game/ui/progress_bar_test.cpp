// The progress bar: one segment per platform laid out between `left` and `right`, earlier
// segments full, the current one filling as its kill objects fall, and the two level labels.
#include "game/ui/progress_bar.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/common/layers.h"
#include "game/core/brick.h"
#include "game/core/level.h"
#include "game/game_fixture.h"

namespace {

using B = Velmora_ProgressBar;

// Builds a progress bar by hand, drives it through the game controller's events and reads back
// segment anchors, fill amounts and label texts. `build` has to come before any event: it sets the
// static chain length, gives the bar its template and labels, adds the levels, then runs one frame
// so that the bar is listening. `onNewGame` then lays out the segments, `swallowOne` makes one
// kill object fall, and `onNextLevel` moves on along the chain. Tests that depend on the chain
// position or the game mode set those statics before building. `rect` and `fill` look up a segment
// again on each call, because a new game may have replaced it.
engine::Template segmentTemplate() {
    return {
        "segment", [](engine::GameObject& root) {
            auto* rect = root.addComponent<engine::RectTransform>();
            rect->anchorMin = {0, 0.2f};
            rect->anchorMax = {0, 0.8f};
            auto* fill =
                root.scene().createObject("fill", &root.transform())->addComponent<engine::Image>();
            fill->fillMethod = engine::FillMethod::Horizontal;
            fill->fillAmount = 0.5f;  // the bar must reset it
        }};
}

class ProgressBarTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    gametest::DormantGame game{ctx.scene()};
    B* bar = nullptr;
    std::vector<Velmora_Level*> levels;

    // `kills` is the number of kill objects in each level. The template and the labels are
    // assigned before the frame runs, so the bar has them when it starts.
    void build(int chain, int kills = 10) {
        Velmora_GameController::count = chain;
        engine::GameObject* host = ctx.scene().createObject("bar");
        host->addComponent<engine::RectTransform>();
        bar = host->addComponent<B>();
        bar->fillTemplate = segmentTemplate();
        bar->currentLevel =
            ctx.scene().createObject("current", &host->transform())->addComponent<engine::Label>();
        bar->nextLevel =
            ctx.scene().createObject("next", &host->transform())->addComponent<engine::Label>();
        for (int i = 0; i < chain; ++i) levels.push_back(level(kills));
        ctx.frame();  // start: subscriptions
    }
    // The bricks are parented and put on the kill layer before `enableLevel` runs, so the level is
    // complete when it is enabled.
    Velmora_Level* level(int kills) {
        engine::GameObject* obj = ctx.scene().createObject("level");
        auto* l = obj->addComponent<Velmora_Level>();
        for (int k = 0; k < kills; ++k) {
            engine::GameObject* b = ctx.scene().createObject("brick", &obj->transform());
            b->addComponent<Velmora_Brick>();
            b->setLayer(int(Velmora_Layers::KillBrick));
        }
        l->enableLevel();
        return l;
    }
    float fill(int i) const { return bar->fills.at(i)->fillAmount; }
    // `fills` holds the inner images, so the segment's own rectangle is one step up, on the
    // template's root.
    engine::RectTransform& rect(int i) const {
        return *bar->fills.at(i)
                    ->transform()
                    .parent()
                    ->gameObject()
                    .getComponent<engine::RectTransform>();
    }
    // The brick is fetched before the level is told, since its front entry can change once that
    // brick has fallen. The level hears first and the bar second, so the bar works from the
    // level's new count.
    void swallowOne(Velmora_Level* l) {
        Velmora_Brick* b = l->killBricks().front().get();
        l->brickFallen(b);
        game->onObjectFallen.invoke(&b->gameObject());
    }
};

TEST_F(ProgressBarTest, SegmentsLieBetweenLeftAndRightWithAGapBetweenNeighbours) {
    for (int chain : {1, 2, 4}) {
        SCOPED_TRACE(chain);
        Velmora_GameController::count = chain;
        // Only the first pass builds. Later passes change the static count and start a new game on
        // the same bar, which tests rebuilding as well; `levels` keeps its single entry, hence
        // `front()`.
        if (!bar) build(chain);
        game->onNewGame.invoke(levels.front());
        ASSERT_EQ(bar->fills.size(), static_cast<std::size_t>(chain));
        // Each segment gives up one whole gap, half on either side. With four segments that is
        // three gaps between neighbours plus a half gap at each end, so four gaps are subtracted
        // before dividing.
        const float w = ((B::right - B::left) - chain * B::gap) / chain;
        EXPECT_NEAR(rect(0).anchorMin.x, B::left + B::gap / 2, 1e-6f);
        EXPECT_NEAR(rect(chain - 1).anchorMax.x, B::right - B::gap / 2, 1e-5f);
        for (int i = 0; i < chain; ++i) {
            EXPECT_NEAR(rect(i).anchorMax.x - rect(i).anchorMin.x, w, 1e-6f);
            if (i > 0) {
                EXPECT_NEAR(rect(i).anchorMin.x - rect(i - 1).anchorMax.x, B::gap, 1e-6f);
            }
            EXPECT_EQ(rect(i).anchorMin.y, 0.2f) << "the template's y is kept";
            EXPECT_EQ(rect(i).anchorMax.y, 0.8f);
            EXPECT_EQ(rect(i).offsetMin(), engine::Vec2(0));
            EXPECT_EQ(rect(i).offsetMax(), engine::Vec2(0));
            EXPECT_EQ(fill(i), 0.0f);
        }
        ctx.frame();  // the old segments go at the end of the frame
        // The two extra children are the labels, which a rebuild must leave alone.
        EXPECT_EQ(bar->transform().childCount(), chain + 2) << "rebuilding replaces the segments";
    }
}

TEST_F(ProgressBarTest, FillsInTenthsAsTenKillObjectsFallThenMovesToTheNextSegment) {
    build(2, 10);
    game->onNewGame.invoke(levels[0]);
    for (int k = 1; k <= 10; ++k) {
        swallowOne(levels[0]);
        // Each fallen object adds a tenth: 0.1 after the first, 0.3 after the third, 1.0 after the
        // tenth.
        EXPECT_NEAR(fill(0), k / 10.0f, 1e-6f);
    }
    // No new game is started here, so the segments stay and only the one being filled changes.
    game->onNextLevel.invoke(levels[1]);
    EXPECT_EQ(bar->currentIndex(), 1);
    swallowOne(levels[1]);
    EXPECT_FLOAT_EQ(fill(0), 1.0f) << "the finished segment keeps its fill";
    EXPECT_NEAR(fill(1), 0.1f, 1e-6f);
}

TEST_F(ProgressBarTest, StartingAtChainPositionTwoShowsTheFirstTwoFull) {
    // Positions count from zero, so 2 is the third level and segments 0 and 1 lie behind it.
    Velmora_GameConfig::LevelIndex = 2;
    build(4);
    game->onNewGame.invoke(levels[2]);
    EXPECT_EQ(fill(0), 1.0f);
    EXPECT_EQ(fill(1), 1.0f);
    EXPECT_EQ(fill(2), 0.0f);
    EXPECT_EQ(fill(3), 0.0f);
    swallowOne(levels[2]);
    EXPECT_GT(fill(2), 0.0f);
}

// Past ten levels the segments would shrink to nothing (at 50 their width turns negative): a
// long chain shows its stretch of ten that holds the level in play, the last one shorter.
TEST_F(ProgressBarTest, ALongChainShowsTheStretchOfTenThatHoldsTheLevelInPlay) {
    // `start` is the position in the chain, `shown` the number of segments expected and `full` how
    // many of them lie before that position.
    struct Case {
        int start, shown, full;
    };
    // Position 12 falls in the stretch 10 to 19, so two segments are full. Positions 20 and 24
    // share the last stretch, 20 to 24, which has only five segments, with none and four of them
    // full.
    for (const Case c : {Case{0, 10, 0}, Case{12, 10, 2}, Case{20, 5, 0}, Case{24, 5, 4}}) {
        SCOPED_TRACE(c.start);
        Velmora_GameConfig::LevelIndex = c.start;
        // One kill object per level lets a single `swallowOne` finish a level further down.
        if (!bar) build(25, 1);
        game->onNewGame.invoke(levels[static_cast<std::size_t>(c.start)]);
        ASSERT_EQ(bar->fills.size(), static_cast<std::size_t>(c.shown));
        // The width is shared among the segments shown, not among all 25 levels.
        const float w = ((B::right - B::left) - c.shown * B::gap) / c.shown;
        EXPECT_NEAR(rect(0).anchorMax.x - rect(0).anchorMin.x, w, 1e-6f);
        for (int i = 0; i < c.shown; ++i) EXPECT_EQ(fill(i), i < c.full ? 1.0f : 0.0f) << i;
        ctx.frame();
    }
    // Playing on: the stretch's last level is finished, and the next level opens the next stretch.
    Velmora_GameConfig::LevelIndex = 9;
    game->onNewGame.invoke(levels[9]);
    swallowOne(levels[9]);
    EXPECT_EQ(fill(9), 1.0f);
    game->onNextLevel.invoke(levels[10]);
    // The index still counts along the whole chain. Within the stretch 10 to 19 it stands for
    // segment 0.
    EXPECT_EQ(bar->currentIndex(), 10);
    ASSERT_EQ(bar->fills.size(), 10u);
    swallowOne(levels[10]);
    EXPECT_EQ(fill(0), 1.0f) << "level 10 fills the new stretch's first segment";
    for (int i = 1; i < 10; ++i) EXPECT_EQ(fill(i), 0.0f) << i;
    ctx.frame();
    EXPECT_EQ(bar->transform().childCount(), 10 + 2) << "the old stretch's segments are gone";
}

TEST_F(ProgressBarTest, LabelsShowTheStoredProgressPlusOneAndTwo) {
    build(2);
    game->onNewGame.invoke(levels[0]);
    EXPECT_EQ(bar->currentLevel->text, "1");
    EXPECT_EQ(bar->nextLevel->text, "2");
    // The level passed in stays the same and only the stored number changes, so the labels must
    // follow the store and not the chain.
    engine::Prefs::setInt("level", 11);
    game->onNewGame.invoke(levels[0]);
    EXPECT_EQ(bar->currentLevel->text, "12");
    EXPECT_EQ(bar->nextLevel->text, "13");
}

TEST_F(ProgressBarTest, TheLabelsOfTheHighestStorableProgressDoNotOverflow) {
    build(2);
    // This is the largest 32-bit signed integer; adding one or two to it in that type would
    // overflow, so the sums need a wider one.
    engine::Prefs::setInt("level", 2147483647);
    game->onNewGame.invoke(levels[0]);
    EXPECT_EQ(bar->currentLevel->text, "2147483648");
    EXPECT_EQ(bar->nextLevel->text, "2147483649");
}

TEST_F(ProgressBarTest, LongLevelNumbersShrinkToFitTheirBadgeAndShortOnesKeepTheSceneSize) {
    build(2);
    // Both labels get their box and font size before the first new game, so that 58 is the size
    // the bar finds and must return to.
    for (engine::Label* l : {bar->currentLevel.get(), bar->nextLevel.get()}) {
        l->gameObject().addComponent<engine::RectTransform>()->sizeDelta = {120, 120};
        l->fontSize = 58;
    }
    // `shrunk` speaks of the right badge, whose number is the larger of the two and so the first
    // to run out of room.
    struct Case {
        int stored;
        bool shrunk;
    };
    // 998 -> "999" and "1000": the right badge used to cut the fourth digit.
    for (const Case c : {Case{0, false}, Case{998, true}, Case{99998, true}, Case{2147483647, true},
                         Case{5, false}}) {
        SCOPED_TRACE(c.stored);
        // The last case stores 5 after three long numbers, so the font must grow back to 58 and
        // not stay at the size it had shrunk to.
        engine::Prefs::setInt("level", c.stored);
        game->onNewGame.invoke(levels[0]);
        engine::Label* next = bar->nextLevel.get();
        EXPECT_EQ(next->fontSize < 58, c.shrunk);
        EXPECT_LE(next->preferredWidth(), 120 * B::BadgeRoom + 0.5f);
        EXPECT_LE(bar->currentLevel->preferredWidth(), 120 * B::BadgeRoom + 0.5f);
    }
}

TEST_F(ProgressBarTest, HiddenInBonusModeAndDeaf) {
    // The mode is set before the bar starts, since the bar hides itself during the frame that
    // `build` runs.
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    build(3);
    EXPECT_FALSE(bar->gameObject().activeSelf());
    game->onNewGame.invoke(levels[0]);
    EXPECT_TRUE(bar->fills.empty());
}

TEST_F(ProgressBarTest, APositionOutsideTheChainOrALevelWithoutKillsIsSurvived) {
    engine::LogCapture log;
    Velmora_GameConfig::LevelIndex = 7;
    // Position 7 does not exist in a chain of two, and the levels have no kill objects, so a plain
    // ratio of fallen to total would be 0/0.
    build(2, 0);
    game->onNewGame.invoke(levels[0]);
    EXPECT_TRUE(log.contains("outside a chain of 2"));
    game->onObjectFallen.invoke(nullptr);
    EXPECT_EQ(fill(1), 1.0f) << "a level with nothing to swallow counts as full, not NaN";
}

}  // namespace
