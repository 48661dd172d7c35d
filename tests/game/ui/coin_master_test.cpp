// Coins: the stored balance, payments, and bonus coins banked only when the bonus time runs out.
#include "game/ui/coin_master.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/label.h"
#include "game/core/game_config.h"
#include "game/game_fixture.h"

namespace {

using CM = Velmora_CoinMaster;

class CoinMasterTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    // The game is built from ctx's scene, so ctx has to be declared first. Destruction runs in
    // reverse order, which ends the game while that scene still exists.
    gametest::DormantGame game{ctx.scene()};
    CM* coins = nullptr;
    engine::GameObject* panel = nullptr;

    // The host stays inactive until all four labels are set, so the component first becomes active
    // with its references in place. Tests that need a stored balance or a mode set it before
    // calling this.
    void build() {
        engine::GameObject* host = ctx.scene().createObject("coins");
        host->setActive(false);
        coins = host->addComponent<CM>();
        // The component is handed no pointer to the panel, only the counter label below it. The
        // panel is kept outside the host so that hiding it leaves the component active.
        panel = ctx.scene().createObject("counter panel");
        coins->bonusCoinText = label("counter", panel);
        coins->totalBonusCoinText = label("total", host);
        coins->shopCoinText = label("shop", host);
        coins->menuCoinText = label("menu", host);
        host->setActive(true);
        ctx.frame();
    }
    engine::Label* label(const char* name, engine::GameObject* parent) {
        return ctx.scene().createObject(name, &parent->transform())->addComponent<engine::Label>();
    }
    // Each fall is worth one coin in a bonus level, and the event is raised with no object, so the
    // count cannot depend on what fell.
    void falls(int n) {
        for (int i = 0; i < n; ++i) game->onObjectFallen.invoke(nullptr);
    }
    std::string counter() const { return coins->bonusCoinText->text; }
};

TEST_F(CoinMasterTest, FreshInstallShowsABalanceOfZero) {
    build();
    EXPECT_EQ(CM::GetCoin(), 0);
    EXPECT_EQ(coins->shopCoinText->text, "0");
}

TEST_F(CoinMasterTest, PaymentsNeedTheBalanceAndRefreshTheShopLabel) {
    build();
    struct Case {
        int balance, pay;
        bool paid;
        int left;
    };
    // Covers too little, the exact amount, and more than enough. The payment of -2 must be
    // refused, since subtracting it would raise the balance from 5 to 7.
    for (const Case c :
         {Case{3, 5, false, 3}, Case{5, 5, true, 0}, Case{9, 4, true, 5}, Case{5, -2, false, 5}}) {
        SCOPED_TRACE(c.pay);
        // Written straight to the store after build, so GetCoin and UseCoin must work from the
        // stored value and not from one remembered earlier.
        engine::Prefs::setInt(CM::CoinKey, c.balance);
        EXPECT_EQ(CM::UseCoin(c.pay), c.paid);
        EXPECT_EQ(CM::GetCoin(), c.left);
    }
    // The last case left 5, so 7 more make 12. No frame runs in between: the label has to change
    // within the call.
    CM::AddCoin(7);
    EXPECT_EQ(coins->shopCoinText->text, "12");
}

TEST_F(CoinMasterTest, ANegativeStoredBalanceReadsAsZeroWithALogLineAndIsRepaired) {
    struct Case {
        int stored, shown;
        bool logged;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus sign is applied.
    for (const Case c : {Case{-500, 0, true}, Case{-1, 0, true}, Case{0, 0, false},
                         Case{-2147483647 - 1, 0, true}, Case{42, 42, false}}) {
        SCOPED_TRACE(c.stored);
        engine::Prefs::setInt(CM::CoinKey, c.stored);
        // The capture has to be open before build, since the log line is expected while the new
        // component reads the balance.
        engine::LogCapture log;
        build();
        EXPECT_EQ(coins->shopCoinText->text, std::to_string(c.shown));
        EXPECT_EQ(log.contains("is negative; read as 0"), c.logged);
        // The fallback of 99 matches no case, so a key that was deleted instead of rewritten to 0
        // would show up here.
        EXPECT_EQ(engine::Prefs::getInt(CM::CoinKey, 99), c.shown);
        EXPECT_FALSE(CM::UseCoin(100)) << "nothing is spent from a repaired count";
        // Shows that the repair reached the stored value: from -500 the result is 5, not -495.
        CM::AddCoin(5);
        EXPECT_EQ(CM::GetCoin(), c.shown + 5);
    }
}

TEST_F(CoinMasterTest, BonusCoinsAreBankedWhenTheTimeRunsOut) {
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    CM::LastCoins = 4;
    engine::Prefs::setInt(CM::CoinKey, 100);
    build();
    game->onNewGame.invoke(nullptr);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(counter(), "4") << "the counter starts at the coins already banked";
    falls(12);
    EXPECT_EQ(counter(), "16");
    EXPECT_EQ(CM::GetCoin(), 100) << "nothing banked before the time is up";
    game->onBonusEnd.invoke();
    // Only the 12 new coins are paid, 100 + 12 = 112. The 4 the counter began with were banked
    // earlier, and paying the whole counter would give 116.
    EXPECT_EQ(CM::GetCoin(), 112);
    EXPECT_EQ(CM::LastCoins, 16);
    EXPECT_EQ(coins->totalBonusCoinText->text, "16");
    EXPECT_EQ(coins->shopCoinText->text, "112");
    falls(3);
    EXPECT_EQ(counter(), "16") << "falls after the end pay nothing";
    game->onBonusEnd.invoke();  // a second countdown ending
    EXPECT_EQ(CM::GetCoin(), 112) << "the same coins are never banked twice";
}

TEST_F(CoinMasterTest, BalancesAndBonusCountsStayAtTheTopOfTheIntRangeInsteadOfWrapping) {
    // A balance at the top once wrapped to a negative count on the next bonus, read as 0: wiped.
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    // The counter reaches the top after 10 of the 79 falls and the other 69 add nothing. The
    // balance starts at the top too, so both sums are tested at their limit.
    CM::LastCoins = 2147483647 - 10;
    engine::Prefs::setInt(CM::CoinKey, 2147483647);
    build();
    game->onNewGame.invoke(nullptr);
    falls(79);
    EXPECT_EQ(counter(), "2147483647");
    game->onBonusEnd.invoke();
    EXPECT_EQ(CM::GetCoin(), 2147483647);
    EXPECT_EQ(CM::LastCoins, 2147483647);
    EXPECT_EQ(coins->totalBonusCoinText->text, "2147483647");
    // The largest possible addition to a full balance. The limit must be applied without first
    // forming the int sum, because signed overflow is undefined in C++.
    CM::AddCoin(2147483647);
    EXPECT_EQ(CM::GetCoin(), 2147483647);
    EXPECT_TRUE(CM::UseCoin(800));
    EXPECT_EQ(CM::GetCoin(), 2147483647 - 800);
}

TEST_F(CoinMasterTest, ALostBonusLevelForfeitsItsCoins) {
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    CM::LastCoins = 4;
    build();
    game->onNewGame.invoke(nullptr);
    falls(12);
    game->onGameOver.invoke();
    EXPECT_EQ(CM::GetCoin(), 0);
    EXPECT_EQ(CM::LastCoins, 4);
    // The 12 coins of this level are dropped, so the counter goes from 16 back to the 4 carried
    // over.
    EXPECT_EQ(counter(), "4");
    EXPECT_EQ(coins->totalBonusCoinText->text, "4");
    falls(2);
    EXPECT_EQ(counter(), "4");
}

TEST_F(CoinMasterTest, NormalPlayPaysNothingAndHidesTheCounter) {
    build();
    game->onNewGame.invoke(nullptr);
    EXPECT_FALSE(panel->activeSelf());
    falls(5);
    EXPECT_EQ(coins->pendingBonusCoins(), 0);
    game->onBonusEnd.invoke();
    EXPECT_EQ(CM::GetCoin(), 0);
}

}  // namespace

namespace {

// The balance on the menu: shown as it stands at first, and counted up on the next menu after
// coins came in out of sight (a bonus banked during play).
TEST_F(CoinMasterTest, TheMenuBalanceCountsUpToCoinsBankedOutOfSight) {
    engine::Prefs::setInt(CM::CoinKey, 100);
    build();
    EXPECT_EQ(coins->menuCoinText->text, "100") << "a first showing does not count";

    // The bonus starts after the menu has shown 100, so the 40 coins arrive while that label is
    // not being watched.
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    game->onNewGame.invoke(nullptr);
    game->onGameStarted.invoke();
    falls(40);
    game->onBonusEnd.invoke();
    EXPECT_EQ(CM::GetCoin(), 140);

    // The next scene's menu: it starts from what the player saw and climbs to the balance.
    ctx.scene().destroy(&coins->gameObject());
    ctx.frame();
    build();
    // The text is read before each frame, so the first entry is what build left behind. The new
    // component can know the 100 only through state that outlives the old one, such as the static
    // ShownBalance.
    std::vector<int> shown;
    for (int i = 0; i < 150; ++i) {
        shown.push_back(std::stoi(coins->menuCoinText->text));
        ctx.frame();
    }
    EXPECT_EQ(shown.front(), 100);
    EXPECT_EQ(shown.back(), 140);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "it only climbs";
    // Both ends are left out, so frames spent waiting at 100 or resting at 140 do not count as
    // climbing.
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](int v) { return v > 100 && v < 140; }),
              10)
        << "it counts, it does not jump";
    EXPECT_EQ(CM::ShownBalance, 140);
}

}  // namespace
