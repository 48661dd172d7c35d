// Progression keys of the preference store, their defaults, and the one-shot flags.
#include "game/core/prefs_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/prefs/preferences.h"
#include "game/core/flag_ship.h"

namespace {

using P = Velmora_PrefsManager;

// Google Test makes a new fixture, and with it a new Engine, for each test. The tests count on
// starting with an empty store.
class PrefsManagerTest : public ::testing::Test {
protected:
    engine::Engine engine;
};

TEST_F(PrefsManagerTest, FreshStoreDefaults) {
    EXPECT_EQ(P::GetLevel(), 0);
    EXPECT_EQ(P::GetBonusLevel(), 0);
    EXPECT_EQ(P::GetLevelOrder(), std::string(P::DefaultLevelOrder));
    EXPECT_EQ(P::GetLevelOrder().substr(0, 9), "|1,2|3,4|");
    EXPECT_EQ(P::GetBonusLevelOrder(), "b1,b2,b3|b4,b5,b6|b7,b8,b9");
    EXPECT_TRUE(P::GetAdStatus());
    EXPECT_EQ(P::getRateStatus(), 1);
    EXPECT_EQ(P::getLastRate(), 0);
    EXPECT_TRUE(engine::Prefs::store().entries().empty());  // reading writes nothing
}

TEST_F(PrefsManagerTest, EachAccessorUsesItsOwnKey) {
    // Four different numbers, so that two accessors sharing or swapping a key would show up in the
    // reads below.
    P::SetLevel(4);
    P::SetBonusLevel(5);
    P::setRateStatus(6);
    P::setLastRate(7);
    P::SetLevelOrder("|a");
    P::SetBonusLevelOrder("b");
    EXPECT_EQ(engine::Prefs::getInt("level"), 4);
    EXPECT_EQ(engine::Prefs::getInt("bonus_level"), 5);
    EXPECT_EQ(engine::Prefs::getInt("rate"), 6);
    EXPECT_EQ(engine::Prefs::getInt("lastRateLevel"), 7);
    EXPECT_EQ(engine::Prefs::getString("level_order"), "|a");
    EXPECT_EQ(engine::Prefs::getString("bonus_level_order"), "b");
    // Reads the stored 5 and writes back 6.
    P::NextBonusLevel();
    EXPECT_EQ(P::GetBonusLevel(), 6);
}

// The result is the larger of the stored and the ended level: 5 then 3 stays 5, while 5 then 7
// becomes 7. Replaying an old level, or ending with -1, changes nothing.
TEST_F(PrefsManagerTest, OnLevelEndNeverLowersProgress) {
    struct Case {
        int stored, ended, expected;
    };
    for (const Case& c :
         {Case{5, 3, 5}, Case{5, 5, 5}, Case{5, 7, 7}, Case{0, 1, 1}, Case{2, -1, 2}}) {
        P::SetLevel(c.stored);
        P::OnLevelEnd(c.ended);
        EXPECT_EQ(P::GetLevel(), c.expected) << c.stored << " then " << c.ended;
    }
    P::SetLevel(1);  // only a direct set can lower it
    EXPECT_EQ(P::GetLevel(), 1);
}

TEST_F(PrefsManagerTest, AdsAreOnOnlyForAStoredOne) {
    P::SetAdStatus(false);
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(engine::Prefs::getInt("ads", -1), 0);
    EXPECT_FALSE(P::GetAdStatus());
    P::SetAdStatus(true);
    EXPECT_EQ(engine::Prefs::getInt("ads", -1), 1);
    EXPECT_TRUE(P::GetAdStatus());
    // The value is compared with 1 and not tested for being non-zero, so 2 or -1 turns ads off. A
    // missing key is different: it reads as on.
    for (int stored : {2, -1, 501}) {
        engine::Prefs::setInt("ads", stored);
        EXPECT_FALSE(P::GetAdStatus()) << stored;
    }
}

TEST_F(PrefsManagerTest, OneShotFlagsLiveUnderThePrefixedKey) {
    EXPECT_FALSE(Velmora_FlagShip::GetFlag("tutorial"));
    Velmora_FlagShip::SetFlag("tutorial");
    EXPECT_EQ(engine::Prefs::getInt("one_shottutorial"), 1);
    EXPECT_TRUE(Velmora_FlagShip::GetFlag("tutorial"));

    // A number is turned into text for the key, so flag 12 and flag "12" are the same flag.
    Velmora_FlagShip::SetFlag(12);
    EXPECT_EQ(engine::Prefs::getInt("one_shot12"), 1);
    EXPECT_TRUE(Velmora_FlagShip::GetFlag("12"));
    EXPECT_FALSE(Velmora_FlagShip::GetFlag(13));

    // A flag is set when its value is exactly 1; any other stored number reads as not set.
    engine::Prefs::setInt("one_shotodd", 2);
    EXPECT_FALSE(Velmora_FlagShip::GetFlag("odd"));
}

}  // namespace
