// The end popups of the real Game scene open as the shared popup does: shown in the frame of
// their event, the card scaling in from nothing (overshooting a little) and the dim fading up
// within the shared popup's time; a win adds a short burst of confetti that clears itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/core/brick.h"
#include "game/game_fixture.h"
#include "game/hole/object_detector.h"
#include "game/motion/burst.h"
#include "game/motion/popup_controller.h"
#include "game/themes/player_options.h"
#include "game/ui/interface_controller.h"

namespace {

class EndPopupsTest : public ::testing::Test {
protected:
    gametest::GameContext game;

    static float scaleOf(engine::GameObject* popup) {
        const engine::Transform* holder = popup->transform().find("holder");
        return holder ? holder->localScale().x : -1;  // -1: nothing that scales
    }
    static float dimAlpha(engine::GameObject* popup) {
        return popup->transform()
            .find("dim")
            ->gameObject()
            .getComponent<engine::Image>()
            ->color()
            .a;
    }
    void fall(engine::GameObject* o) { game.controller().detector->onObjectTriggerEnter.invoke(o); }
    // Follows the opening of a popup: its scale rises from 0 past 1 and settles on 1.
    void expectScalesIn(engine::GameObject* popup, float dimTarget) {
        EXPECT_LT(scaleOf(popup), 0.5f) << "it starts small";
        EXPECT_LT(dimAlpha(popup), dimTarget);
        float most = 0;
        for (int f = 0; f < 15; ++f) {
            game.engine.frame();
            most = std::max(most, scaleOf(popup));
        }
        EXPECT_GT(most, 1.0f) << "the pop-in overshoots";
        EXPECT_FLOAT_EQ(scaleOf(popup), 1.0f);
        EXPECT_NEAR(dimAlpha(popup), dimTarget, 1e-4f);
    }
};

TEST_F(EndPopupsTest, TheWinPopupScalesInInTheFrameOfTheWinWithConfetti) {
    game.writeLevel("a", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    auto& c = game.play("a");
    game.engine.frame();
    auto* ui = Velmora_InterfaceController::Instance.get();
    engine::GameObject* popup = ui->gameWinPopup.get();
    const float dim = dimAlpha(popup);
    bool openAtWin = false;
    c.onGameWin.add([&] { openAtWin = popup->activeSelf(); });
    fall(&c.velmoraLevel->killBricks()[0]->gameObject());
    EXPECT_TRUE(openAtWin) << "the popup opens in the same frame as the win event";
    auto* burst = popup->getComponentInChildren<Velmora_Burst>();
    ASSERT_TRUE(burst);
    EXPECT_GT(burst->pieces(), 0) << "confetti pops as the card opens";
    expectScalesIn(popup, dim);
    game.engine.simulate(1.0);
    EXPECT_EQ(burst->pieces(), 0) << "the burst is short and leaves nothing behind";
}

TEST_F(EndPopupsTest, TheGameOverPopupScalesInWhenItOpens) {
    game.writeLevel("b", "B,0.5@0.5@0.5,-2@0.25@4,0,0;S,0.5@0.5@0.5,2@0.25@4,0,1;");
    auto& c = game.play("b");
    game.engine.frame();
    engine::GameObject* popup = Velmora_InterfaceController::Instance->gameOverPopup.get();
    const float dim = dimAlpha(popup);
    fall(&c.velmoraLevel->saveBricks()[0]->gameObject());
    while (!popup->activeSelf()) game.engine.frame();
    expectScalesIn(popup, dim);
}

// The reduced-motion win, as a player who asked for it sees it: the card at its full size from the
// first frame, fading up with the dim, and no confetti.
TEST_F(EndPopupsTest, WithReducedMotionTheWinCardFadesInWithoutConfetti) {
    engine::Prefs::setInt(Velmora_PlayerOptions::ReduceMotionKey, 1);
    game.writeLevel("a", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    auto& c = game.play("a");
    game.engine.frame();
    engine::GameObject* popup = Velmora_InterfaceController::Instance->gameWinPopup.get();
    const float dim = dimAlpha(popup);
    fall(&c.velmoraLevel->killBricks()[0]->gameObject());
    ASSERT_TRUE(popup->activeSelf());
    auto* burst = popup->getComponentInChildren<Velmora_Burst>();
    const auto* group =
        popup->transform().find("holder")->gameObject().getComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    float alphaSeen = 1;
    for (int f = 0; f < 15; ++f) {
        EXPECT_FLOAT_EQ(scaleOf(popup), 1.0f) << "frame " << f;
        EXPECT_EQ(burst->pieces(), 0) << "frame " << f;
        alphaSeen = std::min(alphaSeen, group->alpha);
        game.engine.frame();
    }
    EXPECT_LT(alphaSeen, 0.5f) << "it fades up";
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_NEAR(dimAlpha(popup), dim, 1e-4f);
}

}  // namespace
