// The promotion buttons' handlers and the two-panel switch beside them.
#include "game/services/crosspromo_call_backs.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/services/fake_services.h"
#include "game/services/game_partical.h"

namespace {

// Each test builds its own engine and drives one component through direct calls, with no frame run
// in between. Results are read from the fake promotion service's counters and the captured log in
// the first test, and from the panels' own active flags in the second.
TEST(CrosspromoCallBacks, LoadAdAsksForAPromotionAndDestroyAdClosesIt) {
    engine::Engine e;
    FakeServices services;
    auto* callbacks = e.scene().createObject("promo buttons")->addComponent<CrosspromoCallBacks>();
    engine::LogCapture log;
    callbacks->LoadAd();
    EXPECT_EQ(services.promo.requested, 1);
    EXPECT_EQ(services.promo.closed, 0);
    callbacks->DestroyAd();
    EXPECT_EQ(services.promo.closed, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"load ad", "quit ad"}));
}

TEST(GamePartical, EachControlActivatesItsOwnPanel) {
    engine::Engine e;
    auto* panel1 = e.scene().createObject("panel 1");
    auto* panel2 = e.scene().createObject("panel 2");
    // Both panels start hidden, so one found active later was switched on by the call under test.
    panel1->setActive(false);
    panel2->setActive(false);
    auto* partical = e.scene().createObject("partical")->addComponent<GamePartical>();
    partical->Panel1 = panel1;
    partical->Panel2 = panel2;
    partical->Partical2();
    EXPECT_FALSE(panel1->activeSelf());
    EXPECT_TRUE(panel2->activeSelf());
    partical->Partical1();
    EXPECT_TRUE(panel1->activeSelf());
    // Panel1 was assigned before this, so the next call meets a reference whose object has been
    // destroyed.
    e.scene().destroyImmediate(panel1);
    partical->Partical1();  // a panel that is gone is skipped
}

}  // namespace
