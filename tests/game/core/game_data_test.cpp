// The level catalogue: tables from the stored orders, the played record, and which chain is next.
#include "game/core/game_data.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "game/core/game_config.h"
#include "game/core/prefs_manager.h"

namespace {

// Each test gets its own Engine, so objects made by create() belong to that test. The catalogue's
// tables are static members of Velmora_GameData, so many checks read them through the class rather
// than through the returned pointer.
class GameDataTest : public ::testing::Test {
protected:
    // The catalogue is ready as soon as this returns: the tests read the tables and the instance
    // pointer straight afterwards, without running a frame.
    Velmora_GameData* create() {
        return engine.scene().createObject("data")->addComponent<Velmora_GameData>();
    }
    // Every chain of the default catalogue as won, in order.
    static std::string everyChainPlayed() {
        // Reads the static table, so a create() must have filled it first. Each chain gets a
        // leading bar, the same form that GetListString returns, for example "|1,2|3,4".
        std::string record;
        for (const std::string& entry : Velmora_GameData::array) record += "|" + entry;
        return record;
    }

    engine::Engine engine;
};

TEST_F(GameDataTest, FreshStoreStartsAtTheFirstChains) {
    // Stale values on purpose: creating the catalogue has to overwrite both with the stored
    // progress, which is 0 in a fresh store.
    Velmora_GameConfig::LevelToOpen = 7;
    Velmora_GameConfig::BonusLevelToOpen = 7;
    Velmora_GameData* data = create();
    EXPECT_EQ(Velmora_GameData::instance, data);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 0);
    EXPECT_EQ(Velmora_GameConfig::BonusLevelToOpen, 0);
    EXPECT_EQ(data->getLevelData(Velmora_GameConfig::LevelToOpen), "1,2");
    EXPECT_EQ(data->getBonusLevelData(Velmora_GameConfig::BonusLevelToOpen), "b1,b2,b3");
    EXPECT_EQ(Velmora_GameData::GetListString(), "");
    // With no progress to rebuild from, the record stays empty and no key is written for it.
    EXPECT_FALSE(engine::Prefs::has("PlayedData"));
    // FIRST is the piece before the first bar. The default order begins with a bar, so that piece
    // is empty and "1,2" becomes entry 0.
    EXPECT_EQ(Velmora_GameData::FIRST, "");
    ASSERT_EQ(Velmora_GameData::array.size(), 98u);
    // Counting up in pairs would give "27,28" at index 13. The catalogue has 88 there, so a chain
    // has to be looked up and cannot be computed from its index.
    EXPECT_EQ(Velmora_GameData::array[13], "88,28");
    EXPECT_EQ(Velmora_GameData::array.back(), "198,199");
    EXPECT_EQ(Velmora_GameData::bonusArray,
              (std::vector<std::string>{"b1,b2,b3", "b4,b5,b6", "b7,b8,b9"}));
    EXPECT_EQ(Velmora_GameData::nonPlayed.size(), 98u);
    engine.scene().destroyImmediate(&data->gameObject());
    EXPECT_EQ(Velmora_GameData::instance, nullptr);
}

// A stored level of 3 with no record is read as the first three chains won. They go into the
// record, which leaves 98 - 3 = 95 chains in nonPlayed.
TEST_F(GameDataTest, ProgressWithoutARecordRebuildsIt) {
    Velmora_PrefsManager::SetLevel(3);
    create();
    EXPECT_EQ(Velmora_GameData::GetListString(), "|1,2|3,4|5,6");
    EXPECT_EQ(Velmora_GameData::nonPlayed.front(), "7,8");
    EXPECT_EQ(Velmora_GameData::nonPlayed.size(), 95u);
}

TEST_F(GameDataTest, AnExistingRecordIsKept) {
    Velmora_PrefsManager::SetLevel(3);
    // Progress 3 would rebuild the record as "|1,2|3,4|5,6". A record that exists wins over that,
    // even when it disagrees with the progress.
    engine::Prefs::setString("PlayedData", "|9,10");
    create();
    EXPECT_EQ(Velmora_GameData::GetListString(), "|9,10");
}

// A chain counts as played when its text occurs anywhere in the record, not when it matches a
// whole entry. One recorded chain can therefore remove two: 98 - 2 = 96 remain.
TEST_F(GameDataTest, PlayedRecordIsASubstringTest) {
    engine::Prefs::setString("PlayedData", "|21,22");
    create();
    const auto& np = Velmora_GameData::nonPlayed;
    EXPECT_EQ(std::count(np.begin(), np.end(), "21,22"), 0);
    EXPECT_EQ(std::count(np.begin(), np.end(), "1,2"), 0);  // "|21,22" contains "1,2"
    EXPECT_EQ(np.front(), "3,4");
    EXPECT_EQ(np.size(), 96u);
}

// Stored progress up to the catalogue size of 98 selects by index in the full table. Beyond that
// the index runs over nonPlayed, or over the full table again once nonPlayed is empty. Indexes
// wrap in both directions: -2 gives entry 96 of 98, while -1 is a special value.
TEST_F(GameDataTest, WhichChainComesNext) {
    struct Case {
        const char* what;
        int stored;
        const char* record;  // null: none stored, so it is rebuilt from the progress
        int level;
        const char* chain;
    };
    const Case cases[] = {
        {"catalogue order", 5, nullptr, 5, "11,12"},
        {"progress 98 wraps to entry 0", 98, nullptr, 98, "1,2"},
        {"progress equal to the size still uses the catalogue", 98, "|3,4", 98, "1,2"},
        {"99 with every chain won replays the catalogue", 99, nullptr, 99, "3,4"},
        {"99 takes the never-won chains", 99, "|3,4", 99, "7,8"},  // nonPlayed[99 % 97]
        {"never-won chains cycle by index", 150, "|1,2|3,4", 0, "5,6"},
        {"-1 is the fixed first chain", 150, "|1,2|3,4", -1, "1,2"},
        {"negative indexes wrap", 0, nullptr, -2, "196,197"},
    };
    for (const Case& c : cases) {
        // A record left from the previous case would stop the rebuild that the null cases depend
        // on. Store and progress must be set before create(), which reads them.
        engine::Prefs::deleteAll();
        Velmora_PrefsManager::SetLevel(c.stored);
        if (c.record) engine::Prefs::setString("PlayedData", c.record);
        Velmora_GameData* data = create();
        EXPECT_EQ(data->getLevelData(c.level), c.chain) << c.what;
        // Removed at once, so each case runs with one catalogue alive.
        engine.scene().destroyImmediate(&data->gameObject());
    }
}

TEST_F(GameDataTest, EveryChainWonLeavesNothingUnplayed) {
    // This first catalogue just fills the table that everyChainPlayed() reads. The one created
    // below sees the stored record and progress.
    create();
    engine::Prefs::setString("PlayedData", everyChainPlayed());
    Velmora_PrefsManager::SetLevel(99);
    Velmora_GameData* data = create();
    EXPECT_TRUE(Velmora_GameData::nonPlayed.empty());
    // nonPlayed has no entry to choose from, so the lookup falls back to the full table: 99 % 98 =
    // 1, which is "3,4".
    EXPECT_EQ(data->getLevelData(99), "3,4");
}

TEST_F(GameDataTest, RawAndBonusLookupsIgnoreTheRecord) {
    // Progress 150 together with a played "1,2" would make getLevelData(0) skip that chain.
    // getRawData still returns it, since it looks at the table alone.
    Velmora_PrefsManager::SetLevel(150);
    engine::Prefs::setString("PlayedData", "|1,2");
    Velmora_GameData* data = create();
    EXPECT_EQ(data->getRawData(0), "1,2");
    EXPECT_EQ(data->getRawData(-1), "1,2");
    EXPECT_EQ(data->getRawData(99), "3,4");
    struct Case {
        int level;
        const char* chain;
    };
    // The bonus table has three chains, so 3 and -3 both wrap to entry 0. Index -1 gives the fixed
    // chain "b1,b2", which is not an entry of the table.
    for (const Case& c : {Case{-1, "b1,b2"}, Case{1, "b4,b5,b6"}, Case{2, "b7,b8,b9"},
                          Case{3, "b1,b2,b3"}, Case{-3, "b1,b2,b3"}})
        EXPECT_EQ(data->getBonusLevelData(c.level), c.chain) << c.level;
}

// Normal and bonus chains share one record, and each call appends a bar and the chain. The stored
// key is up to date right after the call, with no separate save.
TEST_F(GameDataTest, AddLevelAppendsToTheRecord) {
    Velmora_GameData* data = create();
    data->AddLevel("1,2");
    Velmora_GameData::AddLevel("b1,b2,b3");
    EXPECT_EQ(engine::Prefs::getString("PlayedData"), "|1,2|b1,b2,b3");
    EXPECT_EQ(Velmora_GameData::GetListString(), "|1,2|b1,b2,b3");
}

TEST_F(GameDataTest, StoredOrdersReplaceTheDefaults) {
    // The text before the first bar goes to FIRST and is not a chain, so array holds two entries
    // and the record rebuilt for progress 1 begins with "a,b", not "intro".
    Velmora_PrefsManager::SetLevelOrder("intro|a,b|c,d");
    Velmora_PrefsManager::SetBonusLevelOrder("x");
    Velmora_PrefsManager::SetLevel(1);
    Velmora_GameData* data = create();
    EXPECT_EQ(Velmora_GameData::DATA, "intro|a,b|c,d");
    EXPECT_EQ(Velmora_GameData::FIRST, "intro");
    EXPECT_EQ(Velmora_GameData::array, (std::vector<std::string>{"a,b", "c,d"}));
    // A table with one entry answers any ordinary index with it: 5 % 1 = 0.
    EXPECT_EQ(data->getBonusLevelData(5), "x");
    EXPECT_EQ(Velmora_GameData::GetListString(), "|a,b");
}

TEST_F(GameDataTest, OrdersWithoutChainsFallBackToTheDefaults) {
    // "1,2" has no bar, so it would all be FIRST and leave the table empty, just like an empty
    // order. Both cases log the reason and use the default catalogue, which keeps the index wrap
    // from dividing by zero.
    for (const char* order : {"", "1,2"}) {
        engine::LogCapture log;
        Velmora_PrefsManager::SetLevelOrder(order);
        Velmora_PrefsManager::SetBonusLevelOrder("");
        Velmora_GameData* data = create();
        EXPECT_EQ(Velmora_GameData::array.size(), 98u) << order;
        EXPECT_EQ(data->getLevelData(3), "7,8") << order;
        EXPECT_EQ(data->getBonusLevelData(0), "b1,b2,b3") << order;
        EXPECT_TRUE(log.contains("holds no chain")) << order;
        EXPECT_TRUE(log.contains("bonus level order is empty")) << order;
        engine.scene().destroyImmediate(&data->gameObject());
    }
}

// The rebuild stops after one lap of the catalogue, whatever the progress. The record then holds
// each of the 98 chains once rather than growing with the stored number.
TEST_F(GameDataTest, HugeProgressRebuildsOneLapAtOnce) {
    Velmora_PrefsManager::SetLevel(2000000000);
    create();
    EXPECT_EQ(Velmora_GameData::GetListString(), everyChainPlayed());
    EXPECT_TRUE(Velmora_GameData::nonPlayed.empty());
}

TEST_F(GameDataTest, EveryNewCatalogueRereadsTheStore) {
    create();
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 0);
    // Changing the store does not by itself touch LevelToOpen. The values arrive when the next
    // catalogue is created, here while the first one still exists.
    Velmora_PrefsManager::SetLevel(4);
    Velmora_PrefsManager::SetBonusLevel(2);
    Velmora_GameConfig::LevelIndex = 1;
    create();
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 4);
    EXPECT_EQ(Velmora_GameConfig::BonusLevelToOpen, 2);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 1);  // the flows own it, not the catalogue
}

}  // namespace
