/*
 * Plays the shop by calling the items' click handlers directly, then checks coins, stored
 * ownership, the chosen theme and which parts are visible. ShopRig writes the preferences first
 * and only then builds the theme controller, coin master, shop controller and items, so the
 * components start from the values that a case chose. A purchase takes a price tap, a pause in
 * simulated time and a confirm tap, and the pause matters because a confirmation that comes too
 * soon is ignored. Preferences, the game mode and the current theme are static state outside the
 * rig, so each case builds its own rig with its own starting values.
 */
#include "game/themes/shop_item.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/game_fixture.h"
#include "game/themes/color_palette.h"
#include "game/themes/shop_controller.h"
#include "game/themes/theme_controller.h"
#include "game/ui/coin_master.h"

namespace {

using T = Velmora_Theme;
// Two distinct tints, so that the colour of a badge alone tells whether the shop treats the price
// as affordable.
const engine::Color Gold{1, 0.8f, 0.1f, 1}, Grey{0.5f, 0.5f, 0.5f, 1};

// The shop's five items with their buttons, labels and badges, the theme controller, the coin
// master and the shop controller of a game scene, with `coins` in the store.
struct ShopRig {
    // Declared first, so that it exists before the constructor body builds anything in it. The raw
    // pointers below refer to objects in its scene and are valid only as long as it lives.
    gametest::HoleContext ctx;
    Velmora_ThemeController* themes = nullptr;
    Velmora_ShopController* shop = nullptr;
    std::array<Velmora_ShopItem*, 5> items{};

    // The pairs in stored are written before the coins, so a "con_key" among them would be
    // overwritten by the coins argument.
    explicit ShopRig(int coins, Velmora_GameMode mode = Velmora_GameMode::Normal,
                     std::initializer_list<std::pair<const char*, int>> stored = {}) {
        Velmora_GameConfig::Mode = mode;
        for (const auto& [key, value] : stored) engine::Prefs::setInt(key, value);
        engine::Prefs::setInt("con_key", coins);
        themes = ctx.build<Velmora_ThemeController>(ctx.object("themes"));
        ctx.build<Velmora_CoinMaster>(ctx.object("coins"));
        shop = ctx.build<Velmora_ShopController>(ctx.object("shop"), [](Velmora_ShopController& s) {
            s.active = {engine::Icon::Coin, Gold};
            s.passive = {engine::Icon::Coin, Grey};
        });
        // The loop index doubles as the theme's enum value, so items[2] is the Candy item and
        // item(T::Candy) finds it by the same cast.
        for (int i = 0; i < 5; ++i) {
            engine::GameObject* row = ctx.object("item");
            auto part = [&](const char* name, bool on) {
                engine::GameObject* o = ctx.object(name, engine::Vec3(0), &row->transform());
                o->setActive(on);
                return o;
            };
            engine::GameObject* buy = part("buy", true);
            // A home position other than zero lets the shake case tell a return to the start from
            // a reset to 0.
            buy->addComponent<engine::RectTransform>()->anchoredPosition = {275, 0};
            // The confirm button starts visible on purpose: when a case finds it hidden after the
            // build, the item itself has hidden it.
            engine::GameObject* confirm = part("confirm", true);
            engine::GameObject* selected = part("selected", i == 0);
            items[std::size_t(i)] = ctx.build<Velmora_ShopItem>(row, [&](Velmora_ShopItem& item) {
                item.velmoraTheme = T(i);
                item.buy = buy;
                item.confirm = confirm;
                item.selected = selected;
                item.priceText = part("price", true)->addComponent<engine::Label>();
                item.secondPrice = part("second price", true)->addComponent<engine::Label>();
                item.coinBG = part("coin", true)->addComponent<engine::Image>();
            });
        }
        ctx.frame();
    }
    Velmora_ShopItem& item(T t) { return *items[std::size_t(t)]; }
    /// A price tap, then a confirm tap a deliberate moment later.
    void buyAndConfirm(Velmora_ShopItem& i) {
        // The half second is well over the shortest accepted pause, which lies between the 0.25 s
        // and 0.35 s tried in the confirmation case.
        i.onBuyClick();
        ctx.simulate(0.5);
        i.onConfirmClick();
    }
    // A null reference counts as not shown, so an expectation of false also passes for a part that
    // was never assigned.
    static bool on(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    std::vector<bool> selectedMarkers() const {
        std::vector<bool> out;
        for (auto* i : items) out.push_back(on(i->selected));
        return out;
    }
};

TEST(ShopItem, AFreshInstallOwnsOnlyTheDefaultThemeAndShowsThePriceTwice) {
    ShopRig rig(0);
    EXPECT_EQ(engine::Prefs::getInt("Defaultstatus", 0), 1);
    for (T t : {T::Space, T::Candy, T::Ancient, T::City}) {
        Velmora_ShopItem& item = rig.item(t);
        // The key must be absent, not just 0: building the shop records ownership of the default
        // theme and writes nothing for the others.
        EXPECT_FALSE(engine::Prefs::has(Velmora_ShopItem::statusKey(t)));
        EXPECT_TRUE(ShopRig::on(item.buy));
        EXPECT_FALSE(ShopRig::on(item.confirm));
        EXPECT_EQ(item.priceText->text, "800");
        EXPECT_EQ(item.secondPrice->text, "800");
    }
    EXPECT_FALSE(ShopRig::on(rig.item(T::Default).buy));
    EXPECT_EQ(Velmora_ShopItem::statusKey(T::Ancient), "Ancientstatus");
}

TEST(ShopItem, With799CoinsTheBadgeIsPassiveAndBuyAndConfirmDoNothing) {
    // One coin short of the price of 800, the closest balance that must still be refused.
    ShopRig rig(799);
    Velmora_ShopItem& space = rig.item(T::Space);
    EXPECT_EQ(space.coinBG->color(), Grey);
    engine::LogCapture log;
    space.onBuyClick();
    EXPECT_TRUE(ShopRig::on(space.buy));
    EXPECT_FALSE(ShopRig::on(space.confirm));
    space.onConfirmClick();
    EXPECT_EQ(Velmora_CoinMaster::GetCoin(), 799);
    EXPECT_FALSE(space.GetStatus());
    EXPECT_FALSE(log.contains("BY Par click thyu"));
}

TEST(ShopItem, With800CoinsBuyThenConfirmPaysOwnsAndSelects) {
    ShopRig rig(800);
    Velmora_ShopItem& candy = rig.item(T::Candy);
    EXPECT_EQ(candy.coinBG->color(), Gold);
    engine::LogCapture log;
    candy.onBuyClick();
    rig.ctx.simulate(0.5);
    EXPECT_TRUE(log.contains("BY Par click thyu"));
    EXPECT_FALSE(ShopRig::on(candy.buy));
    EXPECT_TRUE(ShopRig::on(candy.confirm));
    EXPECT_EQ(Velmora_CoinMaster::GetCoin(), 800) << "nothing is paid before the confirmation";
    // Cleared here so that finding it true afterwards proves that the confirmation asked for the
    // repaint, and not the earlier build.
    Velmroa_ColorPalette::_needRefresh = false;
    candy.onConfirmClick();
    EXPECT_EQ(Velmora_CoinMaster::GetCoin(), 0);
    EXPECT_EQ(engine::Prefs::getInt("Candystatus", 0), 1);
    EXPECT_FALSE(ShopRig::on(candy.confirm));
    EXPECT_FALSE(ShopRig::on(candy.buy));
    EXPECT_TRUE(log.contains("cliak thay se"));
    EXPECT_EQ(engine::Prefs::getInt("theme_key", -1), 2);
    EXPECT_TRUE(Velmroa_ColorPalette::_needRefresh);
    EXPECT_EQ(rig.selectedMarkers(), (std::vector<bool>{false, false, true, false, false}));
    // A second confirm (a double tap) with nothing left pays nothing.
    candy.onConfirmClick();
    EXPECT_EQ(Velmora_CoinMaster::GetCoin(), 0);
}

TEST(ShopItem, ThePaymentAndTheOwnershipReachTheStoreInOneWrite) {
    // Written apart, a crash between the two took 800 coins and gave no theme.
    ShopRig rig(800);
    std::vector<std::pair<int, int>> seen;  // (coins, owned) in the store after each write
    engine::PreferenceStore& store = engine::Prefs::store();
    // The listener refers to the local vector and store, so it is removed again before the
    // expectations and before those locals go out of scope.
    store.setWriteListener(
        [&] { seen.emplace_back(store.getInt("con_key", -1), store.getInt("Spacestatus", 0)); });
    rig.buyAndConfirm(rig.item(T::Space));
    store.setWriteListener(nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(0, 1));
    // Only (800, 0) and (0, 1) may ever be in the store. A snapshot of (0, 0) would mean paid
    // without the theme, and (800, 1) the theme without payment.
    for (const auto& [coins, owned] : seen)
        EXPECT_TRUE((coins == 800 && owned == 0) || (coins == 0 && owned == 1))
            << "a write left " << coins << " coins with the theme "
            << (owned ? "owned" : "not owned");
}

TEST(ShopItem, BuyingInBonusModeStoresThePurchaseButMovesNoMarker) {
    // The price leaves 1000 - 800 = 200 coins. Ownership is stored as in normal mode, but the
    // theme key stays unwritten and the first marker stays on.
    ShopRig rig(1000, Velmora_GameMode::Bonus);
    Velmora_ShopItem& city = rig.item(T::City);
    rig.buyAndConfirm(city);
    EXPECT_EQ(engine::Prefs::getInt("Citystatus", 0), 1);
    EXPECT_EQ(Velmora_CoinMaster::GetCoin(), 200);
    EXPECT_FALSE(engine::Prefs::has("theme_key"));
    EXPECT_EQ(Velmora_ThemeController::VelmoraTheme, T::Default);
    EXPECT_EQ(rig.selectedMarkers(), (std::vector<bool>{true, false, false, false, false}));
}

TEST(ShopItem, SelectingAnOwnedThemeMovesEveryMarkerToItsOwnItem) {
    ShopRig rig(0, Velmora_GameMode::Normal, {{"Spacestatus", 1}, {"Ancientstatus", 1}});
    EXPECT_FALSE(ShopRig::on(rig.item(T::Space).buy));
    rig.item(T::Ancient).onSelectClick();
    EXPECT_EQ(rig.selectedMarkers(), (std::vector<bool>{false, false, false, true, false}));
    rig.item(T::Space).onSelectClick();
    EXPECT_EQ(rig.selectedMarkers(), (std::vector<bool>{false, true, false, false, false}));
    rig.item(T::Default).onSelectClick();
    EXPECT_EQ(rig.selectedMarkers(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(engine::Prefs::getInt("theme_key", -1), 0);
}

TEST(ShopItem, TamperedStatusAndCoinsNeverBuyBelowZero) {
    struct Case {
        int status;
        int coins;
        bool owned;
        int coinsAfter;
    };
    // Only a status of exactly 1 counts as owned, so 2 and -1 do not. A balance of -500 reads as 0
    // and buys nothing, and the largest int drops to 2147482847 without wrapping.
    for (const Case& c : {Case{2, 0, false, 0}, Case{-1, -500, false, 0}, Case{1, -500, true, 0},
                          Case{0, 2147483647, true, 2147483647 - 800}}) {
        ShopRig rig(c.coins, Velmora_GameMode::Normal, {{"Spacestatus", c.status}});
        Velmora_ShopItem& space = rig.item(T::Space);
        // An item that is already owned skips the purchase, which leaves the third case to check
        // only how its negative balance is read.
        if (!space.GetStatus()) rig.buyAndConfirm(space);
        EXPECT_EQ(space.GetStatus(), c.owned) << c.status << " " << c.coins;
        EXPECT_EQ(Velmora_CoinMaster::GetCoin(), c.coinsAfter);
    }
}

TEST(ShopItem, ConfirmNeedsADeliberateSecondTapOnlyOneWaitsAndTheBalanceIsCheckedAgain) {
    struct Case {
        const char* what;
        int coins;
        double pause;        // real seconds between the price tap and the confirm tap
        int coinsAtConfirm;  // the balance when confirm is tapped (spent elsewhere meanwhile)
        bool bought;
    };
    for (const Case& c : {Case{"double tap", 2000, 0.12, 2000, false},
                          Case{"slow double tap", 2000, 0.25, 2000, false},
                          Case{"quick but deliberate", 2000, 0.35, 2000, true},
                          Case{"deliberate", 2000, 0.5, 2000, true},
                          Case{"spent meanwhile", 900, 0.5, 100, false}}) {
        SCOPED_TRACE(c.what);
        ShopRig rig(c.coins);
        Velmora_ShopItem& candy = rig.item(T::Candy);
        candy.onBuyClick();
        rig.ctx.simulate(c.pause);
        // Writes the balance directly while the confirmation waits, so that the check made at the
        // price tap is out of date by the time of the confirm tap.
        engine::Prefs::setInt("con_key", c.coinsAtConfirm);
        candy.onConfirmClick();
        EXPECT_EQ(candy.GetStatus(), c.bought);
        EXPECT_EQ(Velmora_CoinMaster::GetCoin(),
                  c.bought ? c.coinsAtConfirm - 800 : c.coinsAtConfirm);
        // For "spent meanwhile" 100 is below 800, so refused is true: confirm is hidden, the price
        // returns and the 100 coins stay. For "double tap" 2000 is enough, so refused is false and
        // confirm stays up for a later tap.
        const bool refused = !c.bought && c.coinsAtConfirm < 800;
        EXPECT_EQ(ShopRig::on(candy.confirm), !c.bought && !refused)
            << "a too-soon tap keeps waiting";
        EXPECT_EQ(ShopRig::on(candy.buy), refused);
    }
}

TEST(ShopItem, APriceTapSendsAnyOtherWaitingItemBackToItsPrice) {
    ShopRig rig(900);
    Velmora_ShopItem &space = rig.item(T::Space), &candy = rig.item(T::Candy);
    space.onBuyClick();
    candy.onBuyClick();
    EXPECT_FALSE(ShopRig::on(space.confirm));
    EXPECT_TRUE(ShopRig::on(space.buy));
    EXPECT_TRUE(ShopRig::on(candy.confirm));
    // After this pause the confirm tap on Space is not too early, so its refusal can only come
    // from Space no longer being the item that waits.
    rig.ctx.simulate(0.5);
    space.onConfirmClick();  // a stale confirm cannot buy
    EXPECT_FALSE(space.GetStatus());
    candy.onConfirmClick();
    EXPECT_TRUE(candy.GetStatus());
    EXPECT_EQ(Velmora_CoinMaster::GetCoin(), 100);
    Velmora_ShopController::Instance->closeShop();
    EXPECT_FALSE(ShopRig::on(space.confirm));
}

TEST(ShopItem, ATooDearPriceShakesWithASoundAndNoMessage) {
    // The process id in the name keeps test processes that run at the same time from writing to
    // one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velmora-shop-deny-" + std::to_string(::getpid()) + ".jsonl");
    ShopRig rig(799);
    Velmora_ShopItem& space = rig.item(T::Space);
    auto* rect = space.buy->getComponent<engine::RectTransform>();
    // Opened after the rig is built, so the trace covers the three refused taps and not the
    // building of the shop.
    ASSERT_TRUE(engine::Trace::open(path.string()));
    space.onBuyClick();
    // The button swings through its home position, so a single frame could catch it near 275. The
    // largest offset over 20 frames is what shows the movement.
    float widest = 0;
    for (int i = 0; i < 20; ++i) {
        rig.ctx.frame();
        widest = std::max(widest, std::abs(rect->anchoredPosition.x - 275));
    }
    EXPECT_GT(widest, 5.0f) << "the price button shakes";
    rig.ctx.simulate(1.6);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 275) << "the shake ends where it started";
    space.onBuyClick();
    space.onBuyClick();  // a second tap restarts the shake from home, it never drifts
    rig.ctx.simulate(1.6);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 275);
    // Closed before the file is read, so that all records are in it. Each record is one line, and
    // both the kind and the name must match on the same line to be counted.
    ASSERT_TRUE(engine::Trace::close());
    int denied = 0;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.find("\"kind\":\"audio\"") != std::string::npos &&
            line.find("\"name\":\"deny\"") != std::string::npos)
            ++denied;
    std::filesystem::remove(path);
    EXPECT_EQ(denied, 3) << "each refused tap sounds";
}

TEST(ShopItem, AStoredThemeOutsideTheFiveCanBeRepairedBySelectingAnOwnedOne) {
    ShopRig rig(0, Velmora_GameMode::Normal, {{"theme_key", 77}});
    // The stored 77 is carried into the theme value as it stands, so the enum can hold a number
    // with no item of its own until a theme is selected.
    EXPECT_EQ(int(Velmora_ThemeController::VelmoraTheme), 77);
    rig.item(T::Default).onSelectClick();
    EXPECT_EQ(engine::Prefs::getInt("theme_key", -1), 0);
    EXPECT_EQ(Velmora_ThemeController::VelmoraTheme, T::Default);
}

}  // namespace
