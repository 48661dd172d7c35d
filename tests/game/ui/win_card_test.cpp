// The win card's stars mean something: a clean chain earns three, a paid continue and a Save
// object the hole took hold of each cost one; the title follows, and the level number shows.
#include "game/ui/win_card.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/core/brick.h"
#include "game/game_fixture.h"

namespace {

// The test plays four chains through the game's own events and reads the result back from the
// card's star colours and texts. Each case rebuilds the launch state, engine, game and card, so no
// slip carries over to the next. After onNewGame the slips happen, and onGameWin then makes the
// card show what it gathered in between. Each slip takes one star from three, so both together
// leave 3 - 2 = 1.
TEST(WinCardTest, StarsCountTheSlipsOfTheChainAndTheCardShowsItsLevel) {
    const struct Case {
        const char* what;
        bool lost, touchedSave;
        int stars;
        const char* title;
    } cases[] = {{"clean", false, false, 3, "PERFECT!"},
                 {"continued", true, false, 2, "GREAT!"},
                 {"brushed a Save object", false, true, 2, "GREAT!"},
                 {"both", true, true, 1, "CLEARED!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::resetLaunchState();
        testutil::EngineContext ctx;
        gametest::DormantGame game{ctx.scene()};
        engine::Prefs::setInt("level", 6);
        auto* card = ctx.scene().createObject("win card")->addComponent<Velmora_WinCard>();
        // The two colours differ, so comparing a star's colour with earned is enough to count the
        // earned ones below.
        card->earned = {1, 0.8f, 0, 1};
        card->missed = {0.8f, 0.8f, 0.8f, 1};
        for (auto& star : card->stars)
            star = ctx.scene().createObject("star")->addComponent<engine::Image>();
        card->title = ctx.scene().createObject("title")->addComponent<engine::Label>();
        card->level = ctx.scene().createObject("level")->addComponent<engine::Label>();
        engine::GameObject* save = ctx.scene().createObject("save");
        save->addComponent<Velmora_Brick>()->type = Velmora_ObjectType::Save;
        save->addComponent<engine::Rigidbody>()->setKinematic(true);
        ctx.frame();

        game->onNewGame.invoke(nullptr);
        if (c.lost) game->onGameOver.invoke();
        // Only the kinematic flag changes here, so the card has to notice a touched Save object
        // from its rigidbody.
        if (c.touchedSave) save->getComponent<engine::Rigidbody>()->setKinematic(false);
        game->onGameWin.invoke();
        int earned = 0;
        for (auto& star : card->stars) earned += star->color() == card->earned ? 1 : 0;
        EXPECT_EQ(earned, c.stars);
        EXPECT_EQ(card->stars[0]->color(), card->earned) << "the first star is always earned";
        EXPECT_EQ(card->title->text, c.title);
        EXPECT_EQ(card->level->text, "LEVEL 7") << "the chain being played: progress 6 + 1";
    }
}

}  // namespace
