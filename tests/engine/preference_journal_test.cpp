// The preference store under crashes, rivals and full disks: a write that returned is never lost,
// two writers never undo each other, and a full disk is said and recovered from.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "tests/engine/full_disk.h"
#include "tests/engine/sqlite_lock_holder.h"

using engine::PreferenceStore;
using Kind = engine::PreferenceChange::Kind;
namespace fs = std::filesystem;

namespace {

class StoreJournal : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("velmora-journal-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "prefs.sqlite").string();
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::vector<fs::path> journals() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".pending-") != std::string::npos)
                out.push_back(e.path());
        return out;
    }
    // What the store holds and whether SQLite finds it sound, through a connection of its own.
    std::string integrity() const {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string result = "no answer";
        sqlite3_exec(
            db, "PRAGMA integrity_check;",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &result, nullptr);
        sqlite3_close(db);
        return result;
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int pieces(const std::string& record) {
    return static_cast<int>(std::count(record.begin(), record.end(), '|'));
}

TEST_F(StoreJournal, AProcessKilledWhileTheStoreIsBusyLosesNoWriteThatReturned) {
    PreferenceStore(path).setInt("level", 0);
    testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE; UPDATE prefs SET ival = -1;");
    ASSERT_TRUE(rival.held());
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(acks[0]);
        PreferenceStore store(path);
        for (int i = 1;; ++i) {
            store.raiseInt("level", i);
            store.addInt("con_key", 2);
            store.appendString("PlayedData", "|" + std::to_string(i));
            store.update({{Kind::Add, "con_key", -1}, {Kind::Set, "Spacestatus", i}});
            if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(acks[1]);
    int acked = 0, value = 0;
    while (acked < 200 && ::read(acks[0], &value, sizeof value) == sizeof value) acked = value;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    while (::read(acks[0], &value, sizeof value) == sizeof value) acked = value;
    ::close(acks[0]);
    ASSERT_GE(acked, 200);
    EXPECT_EQ(journals().size(), 1u) << "the writes wait in the killed process's journal";
    rival.release();

    engine::LogCapture log;
    {
        PreferenceStore reopened(path);
        // The round in flight when the kill came may be there too, whole or in part.
        EXPECT_GE(reopened.getInt("level"), acked);
        EXPECT_LE(reopened.getInt("level"), acked + 1);
        EXPECT_GE(reopened.getInt("con_key"), acked);
        EXPECT_LE(reopened.getInt("con_key"), acked + 2);
        EXPECT_GE(pieces(reopened.getString("PlayedData")), acked);
        EXPECT_GE(reopened.getInt("Spacestatus"), acked);
        EXPECT_EQ(reopened.pendingWrites(), 0u);
    }
    EXPECT_TRUE(log.contains("replaying the journal"));
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(integrity(), "ok");
}

TEST_F(StoreJournal, AJournalIsReplayedOnceEvenWhenItsDeletionWasCutShortOrItsEndIsTorn) {
    struct Case {
        const char* name;
        bool alreadyInStore;  // the store took the journal, and the process died before deleting it
        const char* tail;     // appended to the journal: a line cut short
        int coins;
        bool logsDamage;
    };
    const Case cases[] = {
        {"a journal left whole", false, "", 12, false},
        {"a journal already in the store", true, "", 12, false},
        {"a journal whose last line was cut", false, "0badf00d {\"s\":9,\"c\":[[\"add\",\"con", 12,
         true},
        {"a journal with a garbled line", false, "12345678 {\"s\":9,\"c\":[]}\n", 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string kept, name;
        {
            PreferenceStore::Options quick;
            quick.closeWaitMs = 0;
            PreferenceStore store(path, quick);
            store.setInt("con_key", 0);
            testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
            ASSERT_TRUE(rival.held());
            store.addInt("con_key", 5);
            store.addInt("con_key", 7);
            ASSERT_EQ(journals().size(), 1u);
            name = journals().front().filename().string();
            kept = slurp(journals().front());
            if (c.alreadyInStore) {
                rival.release();
                ASSERT_TRUE(store.flush());
            } else {
                store.finish();  // ends as a killed process would: the store still busy
            }
        }
        // The journal as the process left it.
        std::ofstream(dir / name, std::ios::binary) << kept << c.tail;
        engine::LogCapture log;
        {
            PreferenceStore reopened(path);
            EXPECT_EQ(reopened.getInt("con_key"), c.coins);
        }
        EXPECT_EQ(log.contains("damaged line"), c.logsDamage);
        EXPECT_TRUE(journals().empty());
        EXPECT_EQ(PreferenceStore(path).getInt("con_key"), c.coins) << "and never again";
    }
}

TEST_F(StoreJournal, AJournalLeftBehindWhileTheStoreIsBusyGoesInLaterInTheRun) {
    {
        PreferenceStore::Options quick;
        quick.closeWaitMs = 0;
        PreferenceStore ended(path, quick);
        ended.setInt("con_key", 0);
        testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
        ended.addInt("con_key", 12);
        ended.finish();  // as a killed process leaves it: the writes in its journal
    }
    ASSERT_EQ(journals().size(), 1u);
    testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
    ASSERT_TRUE(rival.held());
    engine::Engine engine(std::make_unique<engine::HeadlessPlatform>(), {path, 1});
    EXPECT_EQ(engine::Prefs::getInt("con_key"), 12) << "the game plays with it at once";
    EXPECT_EQ(engine.prefs().pendingWrites(), 1u);
    rival.release();
    engine.simulate(3.0);
    EXPECT_EQ(engine.prefs().pendingWrites(), 0u) << "retried on the engine's clock";
    EXPECT_TRUE(journals().empty());
    PreferenceStore::Options reading;
    reading.access = PreferenceStore::Access::ReadOnly;
    EXPECT_EQ(PreferenceStore(path, reading).getInt("con_key"), 12);
}

TEST_F(StoreJournal, ALiveStoresJournalIsShownToReadersAndLeftToItsOwner) {
    PreferenceStore game(path);
    game.setInt("level", 4);
    testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
    ASSERT_TRUE(rival.held());
    game.raiseInt("level", 5);
    game.addInt("con_key", 100);
    ASSERT_EQ(journals().size(), 1u);
    PreferenceStore::Options reading;
    reading.access = PreferenceStore::Access::ReadOnly;
    {
        PreferenceStore reader(path, reading);
        EXPECT_EQ(reader.getInt("level"), 5) << "a reader sees what the game has kept";
        EXPECT_EQ(reader.getInt("con_key"), 100);
    }
    { PreferenceStore other(path); }
    EXPECT_EQ(journals().size(), 1u) << "a second writer never replays a live store's journal";
    rival.release();
    ASSERT_TRUE(game.flush());
    EXPECT_TRUE(journals().empty());
    PreferenceStore reader(path, reading);
    EXPECT_EQ(reader.getInt("level"), 5);
    EXPECT_EQ(reader.getInt("con_key"), 100) << "written once";
}

TEST_F(StoreJournal, TwoWritersNeverUndoEachOthersCountersProgressOrRecords) {
    PreferenceStore a(path), b(path);
    a.setInt("level", 0);
    for (int round = 0; round < 30; ++round) {
        // A third connection holds the store now and then: some writes go through journals.
        std::unique_ptr<testutil::SqliteLockHolder> rival;
        if (round % 3 == 1)
            rival = std::make_unique<testutil::SqliteLockHolder>(path, "BEGIN IMMEDIATE;");
        a.addInt("con_key", 10);
        b.addInt("con_key", 1);
        a.raiseInt("level", round);
        b.raiseInt("level", round / 2);  // b's progress is older: it must not lower a's
        a.appendString("PlayedData", "|a");
        b.appendString("PlayedData", "|b");
        rival.reset();
        if (round % 3 == 2) {
            a.flush(500);
            b.flush(500);
        }
    }
    ASSERT_TRUE(a.flush(500));
    ASSERT_TRUE(b.flush(500));
    PreferenceStore reader(path);
    EXPECT_EQ(reader.getInt("con_key"), 330);
    EXPECT_EQ(reader.getInt("level"), 29);
    const std::string record = reader.getString("PlayedData");
    EXPECT_EQ(std::count(record.begin(), record.end(), 'a'), 30);
    EXPECT_EQ(std::count(record.begin(), record.end(), 'b'), 30);
}

TEST_F(StoreJournal, CountersAreHeldWithinTheIntRangeInTheFileAndWhileKept) {
    struct Case {
        const char* stored;  // SQL literal put in the store first
        int delta;
        int expected;
    };
    const Case cases[] = {
        {"2147483647", 79, INT_MAX},    {"-2147483648", -1, INT_MIN}, {"2147483640", 5, 2147483645},
        {"1e300", -1, INT_MAX - 1},     {"'not a number'", 5, 5},     {"NULL", 3, 3},
        {"-5", 2147483647, 2147483642},
    };
    for (const bool busy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.stored) + (busy ? ", kept while busy" : ", in the file"));
            fs::remove_all(dir);
            fs::create_directories(dir);
            PreferenceStore store(path);
            store.setInt("x", 0);
            {
                sqlite3* db = nullptr;
                sqlite3_open(path.c_str(), &db);
                sqlite3_exec(
                    db,
                    (std::string("UPDATE prefs SET ival = ") + c.stored + " WHERE key = 'x';")
                        .c_str(),
                    nullptr, nullptr, nullptr);
                sqlite3_close(db);
            }
            std::unique_ptr<testutil::SqliteLockHolder> rival;
            if (busy)
                rival = std::make_unique<testutil::SqliteLockHolder>(path, "BEGIN IMMEDIATE;");
            store.addInt("x", c.delta);
            EXPECT_EQ(store.getInt("x"), c.expected);
            rival.reset();
            ASSERT_TRUE(store.flush());
            EXPECT_EQ(PreferenceStore(path).getInt("x"), c.expected);
        }
    }
}

TEST_F(StoreJournal, AFullDiskIsSaidOnceAndEverythingKeptGoesInOnceThereIsSpace) {
    const fs::path disk = dir / "disk";
    testutil::FullDisk full(disk, 512 * 1024);
    SCOPED_TRACE(full.how());
    const std::string store = (disk / "prefs.sqlite").string();
    double clock = 0;
    engine::LogCapture log;
    std::vector<PreferenceStore::Trouble> told;
    {
        PreferenceStore prefs(store);
        prefs.setClock([&] { return clock; });
        prefs.setUnsavedListener([&](PreferenceStore::Trouble t) { told.push_back(t); });
        for (int i = 0; i < 20; ++i) prefs.setInt("warm-up " + std::to_string(i), i);
        {
            // The log gives its space back first, so that the filler takes all there is.
            sqlite3* db = nullptr;
            sqlite3_open(store.c_str(), &db);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            sqlite3_close(db);
        }
        for (int i = 0; i < 30; ++i) {
            // Short of space, the store writes in the room its log gives back: the filler takes
            // that too, as another program filling the disk would, and the record grows.
            full.fill();
            prefs.update(
                {{Kind::Add, "con_key", 10}, {Kind::Append, "PlayedData", std::string(1000, '|')}});
            clock += 0.1;
            prefs.retry();
        }
        EXPECT_EQ(prefs.getInt("con_key"), 300) << "the game plays on with what it counted";
        // A file-size limit makes SQLite report a write error, not a full disk: the same
        // recovery, told as a refused write.
        const auto why =
            full.mounted() ? PreferenceStore::Trouble::Full : PreferenceStore::Trouble::Failed;
        EXPECT_EQ(prefs.trouble(), why);
        EXPECT_GT(prefs.unsavedWrites(), 0u);
        EXPECT_EQ(told, std::vector<PreferenceStore::Trouble>{why}) << "the player is told once";
        EXPECT_TRUE(log.contains(full.mounted() ? "progress is not being saved: the disk is full"
                                                : "progress is not being saved"));
        full.free();
        clock += 10;
        prefs.retry();
        EXPECT_EQ(prefs.pendingWrites(), 0u);
        EXPECT_EQ(prefs.trouble(), PreferenceStore::Trouble::None);
        EXPECT_TRUE(log.contains("written again"));
        std::error_code ec;
        EXPECT_EQ(fs::file_size(store + "-wal", ec), 0u) << "the log is checkpointed and cut back";
        EXPECT_TRUE(prefs.finish());
    }
    EXPECT_EQ(PreferenceStore(store).getInt("con_key"), 300);
    path = store;
    EXPECT_EQ(integrity(), "ok");
}

TEST_F(StoreJournal, AFullDiskAtStartStillShowsTheStoredProgressAndIsWrittenOnceThereIsSpace) {
    const fs::path disk = dir / "disk";
    testutil::FullDisk full(disk, 512 * 1024);
    SCOPED_TRACE(full.how());
    const std::string store = (disk / "prefs.sqlite").string();
    {
        PreferenceStore seed(store);
        seed.setInt("level", 5);
        seed.setInt("con_key", 100);
    }
    full.fill();
    double clock = 0;
    engine::LogCapture log;
    {
        PreferenceStore prefs(store);
        prefs.setClock([&] { return clock; });
        EXPECT_NE(prefs.status(), PreferenceStore::Status::Writable);
        EXPECT_EQ(prefs.getInt("level"), 5) << "the stored progress is played";
        EXPECT_EQ(prefs.getInt("con_key"), 100);
        prefs.raiseInt("level", 6);
        prefs.addInt("con_key", 30);
        clock += 1;
        prefs.retry();
        EXPECT_EQ(prefs.getInt("level"), 6);
        EXPECT_EQ(prefs.pendingWrites(), 2u);
        full.free();
        clock += 10;
        prefs.retry();
        EXPECT_EQ(prefs.status(), PreferenceStore::Status::Writable) << "reopened for writing";
        EXPECT_EQ(prefs.pendingWrites(), 0u);
    }
    EXPECT_TRUE(log.contains("can be written again"));
    PreferenceStore reopened(store);
    EXPECT_EQ(reopened.getInt("level"), 6);
    EXPECT_EQ(reopened.getInt("con_key"), 130);
}

}  // namespace
