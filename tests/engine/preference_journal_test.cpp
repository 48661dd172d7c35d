// The preference store under crashes, rivals and full disks: a write that returned is never lost,
// two writers never undo each other, and a full disk is said and recovered from.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "tests/engine/full_disk.h"
#include "tests/engine/journal_line.h"
#include "tests/engine/sqlite_lock_holder.h"

using engine::PreferenceStore;
using Kind = engine::PreferenceChange::Kind;
namespace fs = std::filesystem;

namespace {

// Each test gets a directory named after the process and the test, so tests run side by side do
// not share a store. The path can be changed: a test that keeps its store on a small disk points
// it there before asking for integrity().
class StoreJournal : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("velmora-journal-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "prefs.sqlite").string();
    void SetUp() override { fs::create_directories(dir); }
    // The error code keeps a failed removal from throwing out of the teardown. One test also calls
    // this and SetUp by hand to start each of its cases in an empty directory.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Goes by the file name alone, so a pipe, link or directory named like a journal counts too,
    // while a ".skipped-" file does not. Directory order is unspecified: a caller that needs the
    // names in order has to sort them.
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
        // A connection apart from the store under test. If the check yields no row, "no answer"
        // stays and the comparison with "ok" fails; if it yields several, the callback overwrites
        // the text each time and the last one is returned.
        sqlite3_open(path.c_str(), &db);
        std::string result = "no answer";
        sqlite3_exec(
            db, "PRAGMA integrity_check;",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Zero tells sqlite3_exec to go on; another value would abort the query.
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

using testutil::journalLine;
const auto line = [](const std::string& body) { return journalLine(body); };

// Works because the tests append pieces that start with a bar: "|1|2" counts as two.
int pieces(const std::string& record) {
    return static_cast<int>(std::count(record.begin(), record.end(), '|'));
}

// The child reports a round through a pipe once all its writes have returned, and is killed in the
// middle of its work. What the parent read from the pipe is therefore the least that the reopened
// store must hold. The rival has the write lock the whole time, so those writes cannot have
// reached the database itself.
TEST_F(StoreJournal, AProcessKilledWhileTheStoreIsBusyLosesNoWriteThatReturned) {
    // This store is a temporary, closed at the end of the statement. It leaves the prefs table
    // behind, which the rival's UPDATE needs.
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
        // A round adds 2 and takes 1 away, so after n whole rounds the level, the counter, the
        // number of pieces and Spacestatus are all n. The loop has no end of its own: the child
        // leaves by the kill or by _exit, and so does not run on into the parent's test code.
        for (int i = 1;; ++i) {
            store.raiseInt("level", i);
            store.addInt("con_key", 2);
            store.appendString("PlayedData", "|" + std::to_string(i));
            store.update({{Kind::Add, "con_key", -1}, {Kind::Set, "Spacestatus", i}});
            if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(acks[1]);
    // Reading goes in two parts: up to round 200 before the kill, then whatever was still in the
    // pipe after it, since bytes already written outlive their writer. The second loop ends at end
    // of file, which comes because the parent closed its own copy of the writing end; with that
    // open it would block for good.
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
        // With 200 rounds acknowledged, the round cut short may have added its 2 without taking
        // the 1 back, giving 202; if it was whole but not yet acknowledged, the counter is 201.
        EXPECT_LE(reopened.getInt("con_key"), acked + 2);
        EXPECT_GE(pieces(reopened.getString("PlayedData")), acked);
        EXPECT_GE(reopened.getInt("Spacestatus"), acked);
        EXPECT_EQ(reopened.pendingWrites(), 0u);
    }
    EXPECT_TRUE(log.contains("replaying the journal"));
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(integrity(), "ok");
}

// The journal's bytes are saved while the store lives and put back under the same name after it
// ended, with or without the store having taken them. Applied once, the counter is 0 + 5 + 7 = 12;
// a second replay would show 24.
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
            // Written before the rival takes the lock, so the starting 0 is in the database and
            // the journal holds just the two additions.
            store.setInt("con_key", 0);
            testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
            ASSERT_TRUE(rival.held());
            store.addInt("con_key", 5);
            store.addInt("con_key", 7);
            ASSERT_EQ(journals().size(), 1u);
            name = journals().front().filename().string();
            // Copied now because a successful flush deletes the file.
            kept = slurp(journals().front());
            if (c.alreadyInStore) {
                rival.release();
                ASSERT_TRUE(store.flush());
            } else {
                // Has to be called here, while the lock is held: the rival is declared after the
                // store and so destroyed before it, and a store closed by its destructor alone
                // would find the database free.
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
        // Opened once more with the journal gone: the value must come from the database, with
        // nothing added by a further replay.
        EXPECT_EQ(PreferenceStore(path).getInt("con_key"), c.coins) << "and never again";
    }
}

// Every case starts from a counter of 100 and a level of 5. A wrong line costs its own write and
// no other: in the third case the unknown change is passed over, 1000 is added to make 1100, and
// the level rises to 50. A write is taken whole or not at all, so in the last case the good
// addition of 5 is dropped with its bad neighbour and the counter stays 100.
TEST_F(StoreJournal, ALineThisVersionCannotMakeIsSkippedKeptAsideAndTheRestIsApplied) {
    struct Case {
        const char* name;
        std::vector<const char*> bodies;
        int coins, level;
        std::size_t skipped;
    };
    const Case cases[] = {
        {"a counter given a string",
         {R"({"s":1,"c":[["add","con_key","x"]]})", R"({"s":2,"c":[["add","con_key",5]]})"},
         105,
         5,
         1},
        {"a record given a number",
         {R"({"s":1,"c":[["append","PlayedData",7]]})", R"({"s":2,"c":[["raise","level",9]]})"},
         100,
         9,
         1},
        {"a change of a later version",
         {R"({"s":1,"c":[["multiply","con_key",2]]})", R"({"s":2,"c":[["add","con_key",1000]]})",
          R"({"s":3,"c":[["raise","level",50]]})"},
         1100,
         50,
         1},
        {"progress given a real number or one beyond the int range",
         {R"({"s":1,"c":[["raise","level",7.5]]})", R"({"s":2,"c":[["add","con_key",3000000000]]})",
          R"({"s":3,"c":[["set","level",6]]})"},
         100,
         6,
         2},
        {"a whole line that is no write",
         {R"(not a write)", R"({"s":1,"c":[["set","level",{"x":1}]]})",
          R"({"s":2,"j":7,"c":[["add","con_key",1]]})", R"({"s":3,"c":[["add","con_key",1]]})"},
         101,
         5,
         3},
        {"a write of two changes, one of them wrong, is skipped whole",
         {R"({"s":1,"c":[["add","con_key",5],["raise","level","high"]]})"},
         100,
         5,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            PreferenceStore seed(path);
            seed.setInt("level", 5);
            seed.setInt("con_key", 100);
        }
        // Each body is wrapped by the same helper as a good line, so it is the content that gets
        // it refused, not a cut or garbled end as in the test before.
        std::string text;
        for (const char* b : c.bodies) text += line(b);
        const std::string name = "prefs.sqlite.pending-0000000000000001-1-1";
        std::ofstream(dir / name, std::ios::binary) << text;
        engine::LogCapture log;
        // The read-only store comes first, while the journal is still there: it must work out the
        // same values as the writer does later, and leave the file where it is.
        PreferenceStore::Options reading;
        reading.access = PreferenceStore::Access::ReadOnly;
        {
            // As `velmora prefs list` and `get` read it.
            PreferenceStore reader(path, reading);
            EXPECT_EQ(reader.getInt("con_key"), c.coins);
            EXPECT_EQ(reader.getInt("level"), c.level);
            EXPECT_FALSE(reader.entries().empty());
        }
        EXPECT_EQ(journals().size(), 1u) << "reading moves nothing";
        {
            PreferenceStore game(path);
            EXPECT_EQ(game.getInt("con_key"), c.coins);
            EXPECT_EQ(game.getInt("level"), c.level);
        }
        EXPECT_TRUE(log.contains("line(s) skipped")) << "one log line says it";
        EXPECT_TRUE(journals().empty());
        // The file set aside keeps the journal's own suffix, with "skipped" in place of "pending".
        const std::string aside = slurp(dir / "prefs.sqlite.skipped-0000000000000001-1-1");
        // One newline for each line kept, so the count is that of the refused lines and shows that
        // good ones were not copied along.
        EXPECT_EQ(static_cast<std::size_t>(std::count(aside.begin(), aside.end(), '\n')), c.skipped)
            << "the skipped lines are kept as they were: " << aside;
        // In every case the first body is one of the refused ones, which is what lets this check
        // look for it.
        EXPECT_NE(aside.find(c.bodies[0]), std::string::npos);
        EXPECT_EQ(PreferenceStore(path).getInt("con_key"), c.coins) << "and never again";
        // The documented way out works whatever the journal held.
        std::ofstream(dir / name, std::ios::binary) << text;
        // The same journal is put back first, so that clearing is tried with lines around that
        // cannot be applied. After deleteAll the list must be empty: a value brought back from the
        // journal would show up in it.
        PreferenceStore::Options command;
        command.journal = false;
        PreferenceStore reset(path, command);
        reset.deleteAll();
        EXPECT_TRUE(reset.flush());
        EXPECT_TRUE(reset.entries().empty());
        EXPECT_EQ(integrity(), "ok");
    }
}

// A game whose store was busy leaves its writes in a journal, as a killed process would.
void leaveJournal(const std::string& path, const std::function<void(PreferenceStore&)>& write) {
    // Declared before the store, so destroyed after it: the lock outlasts the store and the writes
    // have nowhere to go but the journal. A failed ASSERT in here ends this helper alone, not the
    // test that called it, which is why callers check the number of journals afterwards.
    testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
    ASSERT_TRUE(rival.held());
    PreferenceStore::Options quick;
    quick.closeWaitMs = 0;
    quick.openWaitMs = 0;
    PreferenceStore store(path, quick);
    write(store);
    store.finish();
}

TEST_F(StoreJournal, ACopyOfAJournalIsReplayedOnceAndJournalsGoInTheirWritersOrder) {
    PreferenceStore(path).setInt("con_key", 100);
    leaveJournal(path, [](PreferenceStore& s) { s.addInt("con_key", 50); });
    ASSERT_EQ(journals().size(), 1u);
    // The copy has another name, and one that sorts first, so the two can be known as one journal
    // by their lines alone. Replaying both would give 200 instead of 150.
    fs::copy_file(journals().front(), dir / "prefs.sqlite.pending-0000000000000000-1-1");
    EXPECT_EQ(PreferenceStore(path).getInt("con_key"), 150) << "the copy is the same journal";
    EXPECT_TRUE(journals().empty());
    // A copy found after the first was replayed and deleted is known too.
    leaveJournal(path, [](PreferenceStore& s) { s.addInt("con_key", 7); });
    ASSERT_EQ(journals().size(), 1u);
    const std::string kept = slurp(journals().front());
    EXPECT_EQ(PreferenceStore(path).getInt("con_key"), 157);
    // The saved text is written twice into one file under a new name. The counter must stay at
    // 157, whether the repeat is met across files or within a single one.
    std::ofstream(dir / "prefs.sqlite.pending-0000000000000002-1-1") << kept << kept;
    EXPECT_EQ(PreferenceStore(path).getInt("con_key"), 157) << "neither again nor twice";

    // The second game found the first one's journal: its own goes after it, whatever the clock
    // said when it was named.
    leaveJournal(path, [](PreferenceStore& s) {
        s.setString("theme_key", "first");
        s.appendString("PlayedData", "|1");
    });
    leaveJournal(path, [](PreferenceStore& s) {
        // The database is locked during this read, so "first" can come from nowhere but the
        // earlier game's journal.
        EXPECT_EQ(s.getString("theme_key"), "first");
        s.setString("theme_key", "second");
        s.appendString("PlayedData", "|2");
    });
    auto found = journals();
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end());
    // The later name is changed to one that sorts before the other. If names decided the order,
    // the second game's lines would go first, leaving the theme at "first" and the record at
    // "|2|1".
    fs::rename(found[1], dir / "prefs.sqlite.pending-0000000000000000-9-9");  // a clock set back
    {
        PreferenceStore::Options reading;
        reading.access = PreferenceStore::Access::ReadOnly;
        EXPECT_EQ(PreferenceStore(path, reading).getString("theme_key"), "second");
    }
    PreferenceStore after(path);
    EXPECT_EQ(after.getString("theme_key"), "second");
    EXPECT_EQ(after.getString("PlayedData"), "|1|2");
}

// 100 + 5 + 7 makes 112. As the name is the identity here, the file has to be put back under
// exactly the same one to be known again; a second replay would make it 124.
TEST_F(StoreJournal, AJournalOfTheLastVersionIsReplayedOnce) {
    PreferenceStore(path).setInt("con_key", 100);
    // Lines without an identity or an order: the file's name is the identity.
    const std::string text =
        line(R"({"s":1,"c":[["add","con_key",5]]})") + line(R"({"s":2,"c":[["add","con_key",7]]})");
    const std::string name = "prefs.sqlite.pending-0000001767225600000-42-1";
    std::ofstream(dir / name) << text;
    EXPECT_EQ(PreferenceStore(path).getInt("con_key"), 112);
    std::ofstream(dir / name) << text;  // its deletion was cut short
    EXPECT_EQ(PreferenceStore(path).getInt("con_key"), 112);
}

TEST_F(StoreJournal, OnlyRegularFilesAreReadAsJournalsAndNoneBlocks) {
    PreferenceStore(path).setInt("con_key", 100);
    // Opening a pipe for reading in the plain way waits until someone opens it for writing, and
    // here nobody does: a store that tried it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "prefs.sqlite.pending-0000000000000001-1-1").c_str(), 0644), 0);
    // Reading this one to its end would go on for good, as the device behind the link has no end.
    fs::create_symlink("/dev/zero", dir / "prefs.sqlite.pending-0000000000000002-1-1");
    // A valid line worth 1000, so following the link would show at once, as 1105 instead of 105.
    std::ofstream(dir / "elsewhere") << line(R"({"s":1,"c":[["add","con_key",1000]]})");
    fs::create_symlink(dir / "elsewhere", dir / "prefs.sqlite.pending-0000000000000003-1-1");
    fs::create_directory(dir / "prefs.sqlite.pending-0000000000000004-1-1");
    std::ofstream(dir / "prefs.sqlite.pending-0000000000000005-1-1")
        << line(R"({"s":1,"c":[["add","con_key",5]]})");
    engine::LogCapture log;
    PreferenceStore::Options reading;
    reading.access = PreferenceStore::Access::ReadOnly;
    EXPECT_EQ(PreferenceStore(path, reading).getInt("con_key"), 105);
    EXPECT_EQ(PreferenceStore(path).getInt("con_key"), 105);
    // The four are the pipe, the two links and the directory; the fifth entry is a regular file
    // and gives the 5.
    EXPECT_TRUE(log.contains("4 file(s) named like its journals were skipped"));
    EXPECT_TRUE(fs::exists(dir / "elsewhere")) << "a link is never followed";
}

TEST_F(StoreJournal, ThousandsOfLeftoverJournalsTakeAFewHandlesAndAFewLogLines) {
    PreferenceStore(path).setInt("con_key", 0);
    // These lines carry no identity of their own, so the file name serves as one. The process
    // number keeps the second batch from having the names of the first, which would make it look
    // replayed already.
    const auto leave = [&](int count, int process) {
        for (int i = 0; i < count; ++i)
            std::ofstream(dir / fmt::format("prefs.sqlite.pending-{:016d}-{}-1", i, process))
                << line(R"({"s":1,"c":[["add","con_key",1]]})");
    };
    leave(1100, 1);
    // A process of its own, because the limit on open files holds for the whole process and would
    // otherwise stay on for the tests that follow. The child replays into the same directory, so
    // the parent can check afterwards that the journals are gone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 64 handles against 1100 journals: a store that kept each one open while listing them
        // would run out long before the end.
        const rlimit few{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &few);
        PreferenceStore store(path);
        ::_exit(store.getInt("con_key") == 1100 && store.pendingWrites() == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "with 64 handles";
    EXPECT_TRUE(journals().empty());
    leave(1100, 2);
    engine::LogCapture log;
    EXPECT_EQ(PreferenceStore(path).getInt("con_key"), 2200);
    EXPECT_LE(log.lines().size(), 8u);
    // 1100 less 1095 leaves five journals outside this summary line, which keeps the log within
    // the eight lines allowed above.
    EXPECT_TRUE(log.contains("replaying 1095 more journal(s)"));
}

TEST_F(StoreJournal, AJournalLeftBehindWhileTheStoreIsBusyGoesInLaterInTheRun) {
    {
        PreferenceStore::Options quick;
        quick.closeWaitMs = 0;
        PreferenceStore ended(path, quick);
        ended.setInt("con_key", 0);
        testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
        ended.addInt("con_key", 12);
        // Called before the block ends, since the rival goes away before the store does and would
        // leave the database free for the store's closing.
        ended.finish();  // as a killed process leaves it: the writes in its journal
    }
    ASSERT_EQ(journals().size(), 1u);
    // Taken before the engine starts, so the journal cannot go in at opening: the 12 the game sees
    // is worked out from the journal, and the write stays pending.
    testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
    ASSERT_TRUE(rival.held());
    engine::Engine engine(std::make_unique<engine::HeadlessPlatform>(), {path, 1});
    EXPECT_EQ(engine::Prefs::getInt("con_key"), 12) << "the game plays with it at once";
    EXPECT_EQ(engine.prefs().pendingWrites(), 1u);
    rival.release();
    // Three seconds of the engine's time; the retry comes from running frames, with no call to
    // flush or retry from the test.
    engine.simulate(3.0);
    EXPECT_EQ(engine.prefs().pendingWrites(), 0u) << "retried on the engine's clock";
    EXPECT_TRUE(journals().empty());
    PreferenceStore::Options reading;
    reading.access = PreferenceStore::Access::ReadOnly;
    EXPECT_EQ(PreferenceStore(path, reading).getInt("con_key"), 12);
}

// The read syscalls this process has made so far.
long readCalls() {
    // The kernel lists this file as pairs of a name and a number, which the loop takes two at a
    // time. -1 means the count could not be had, and the caller asserts on that. Reading this file
    // costs a few calls as well, which fall within the caller's margin.
    std::ifstream io("/proc/self/io");
    std::string field;
    long value = 0;
    while (io >> field >> value)
        if (field == "syscr:") return value;
    return -1;
}

// The order number in the lines runs against the file names, so the store has to look into each
// journal before it can replay the first. The bound is 2000 + 500 = 2500 reads, and a second read
// for each journal would already make 4000.
TEST_F(StoreJournal, ASmallLeftoverJournalIsReadOnceWhenListed) {
    PreferenceStore(path).setInt("con_key", 0);
    constexpr int kJournals = 2000;
    for (int i = 0; i < kJournals; ++i)
        std::ofstream(dir / fmt::format("prefs.sqlite.pending-{:016d}-1-1", i)) << line(fmt::format(
            R"({{"c":[["add","con_key",1]],"j":"{:016x}","o":{},"s":1}})", i, kJournals - i));
    const long before = readCalls();
    ASSERT_GE(before, 0);
    PreferenceStore store(path);
    const long reads = readCalls() - before;
    EXPECT_EQ(store.getInt("con_key"), kJournals);
    EXPECT_TRUE(journals().empty());
    // A journal of a line is read whole with its first line; the store's own pages add a few.
    EXPECT_LT(reads, kJournals + kJournals / 4);
}

// With the database locked, the journal cannot be taken in and has to be held as what it does to
// each key. The counter becomes 10 + 100000 = 100010, and 100015 after the game's own 5; the
// record is 100000 pieces of two characters.
TEST_F(StoreJournal, ABigLeftoverJournalReadWhileTheStoreIsBusyHoldsWhatEachKeyBecomes) {
    PreferenceStore(path).setInt("con_key", 10);
    constexpr int kLines = 100000;
    {
        // The stream lives in a block of its own so that it is flushed and closed before the store
        // reads the file.
        std::ofstream out(dir / "prefs.sqlite.pending-0000000000000001-1-1", std::ios::binary);
        for (int i = 1; i <= kLines; ++i)
            out << line(
                fmt::format(R"({{"c":[["add","con_key",1],["raise","level",{}],)"
                            R"(["set","data-key","piece {}"],["append","PlayedData","|c"]],)"
                            R"("j":"00000000000000aa","o":1,"s":{}}})",
                            i, i, i));
    }
    testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
    ASSERT_TRUE(rival.held());
    PreferenceStore::Options quick;
    quick.openWaitMs = 0;
    const std::size_t heapBefore = mallinfo2().uordblks;
    PreferenceStore store(path, quick);
    const std::size_t heapAfter = mallinfo2().uordblks;
    // Every line held would be some 40 MB; what the keys become is their values (the record of
    // 200 KB, kept for each kind of value it might have been appended to).
    EXPECT_LT(heapAfter - std::min(heapAfter, heapBefore), 4u << 20);
    EXPECT_EQ(store.getInt("con_key"), 10 + kLines);
    EXPECT_EQ(store.getInt("level"), kLines);
    EXPECT_EQ(store.getString("data-key"), fmt::format("piece {}", kLines));
    EXPECT_EQ(pieces(store.getString("PlayedData")), kLines);
    // Counts lines, not changes: each line holds four changes but is one write.
    EXPECT_EQ(store.pendingWrites(), static_cast<std::size_t>(kLines));
    store.addInt("con_key", 5);
    EXPECT_EQ(store.getInt("con_key"), 15 + kLines) << "the game's own writes go after them";
    rival.release();
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(journals().empty());
    PreferenceStore::Options reading;
    reading.access = PreferenceStore::Access::ReadOnly;
    PreferenceStore after(path, reading);
    EXPECT_EQ(after.getInt("con_key"), 15 + kLines) << "written once";
    EXPECT_EQ(after.getInt("level"), kLines);
    EXPECT_EQ(after.getString("data-key"), fmt::format("piece {}", kLines));
    EXPECT_EQ(pieces(after.getString("PlayedData")), kLines);
    EXPECT_EQ(integrity(), "ok");
}

// What a busy store shows of a leftover journal is what the store holds once it takes it, from
// every kind of value the key held before, through every mix of changes.
TEST_F(StoreJournal, ALeftoverJournalReadWhileBusyShowsWhatTheStoreMakesOfIt) {
    // The empty string leaves the key absent. The two large numbers sit close to the ends of the
    // int range, so that the runs below reach the limits from them.
    const char* befores[] = {"", R"(["set","k",5])", R"(["set","k",2147483600])",
                             R"(["set","k",-2147483600])", R"(["set","k","ab"])"};
    // The order within a run matters. From 5, the second run keeps 5 through the raise to -7,
    // stops at 2147483647 for both large additions and ends at 2147483646; adding up the amounts
    // first would lose that stop.
    const char* runs[] = {
        R"(["add","k",100],["raise","k",50],["add","k",-30])",
        R"(["raise","k",-7],["add","k",2147483647],["add","k",2147483647],["add","k",-1])",
        R"(["add","k",-2147483648],["add","k",-2147483648],["raise","k",3],["add","k",4])",
        R"(["append","k","cd"],["append","k","e"])",
        R"(["append","k","x"],["add","k",2])",
        R"(["add","k",2],["append","k","x"],["append","k","y"])",
        R"(["delete","k",0],["add","k",9])",
        R"(["set","k","s"],["raise","k",1])",
        R"(["clear","",0],["append","k","z"])",
        R"(["clear","",0])",
    };
    PreferenceStore::Options quick;
    quick.openWaitMs = 0;
    quick.closeWaitMs = 0;
    for (const char* before : befores) {
        for (const char* run : runs) {
            SCOPED_TRACE(fmt::format("from {}: {}", before, run));
            TearDown();
            SetUp();
            // What the key held before goes into the store first.
            std::ofstream(dir / "prefs.sqlite.pending-0000000000000001-1-1") << line(fmt::format(
                R"({{"c":[["set","other",1]{}{}],"s":1}})", *before ? "," : "", before));
            PreferenceStore(path).finish();
            // Named differently from the first journal, which has been replayed: with no identity
            // in the line, the same name would have it taken for that one.
            std::ofstream(dir / "prefs.sqlite.pending-0000000000000002-1-1")
                << line(fmt::format(R"({{"c":[{}],"s":1}})", run));
            std::optional<PreferenceStore::Value> shown, other;
            std::vector<PreferenceStore::Entry> listed;
            {
                testutil::SqliteLockHolder rival(path, "BEGIN IMMEDIATE;");
                ASSERT_TRUE(rival.held());
                PreferenceStore busy(path, quick);
                shown = busy.get("k");
                // A key the runs do not name. It has to survive all of them except those that
                // clear the store.
                other = busy.get("other");
                listed = busy.entries();
                // Ends the store while the lock is still held, so the journal is left for the next
                // one to replay.
                busy.finish();
            }
            PreferenceStore written(path);
            EXPECT_TRUE(journals().empty());
            EXPECT_EQ(shown, written.get("k"));
            EXPECT_EQ(other, written.get("other"));
            const auto stored = written.entries();
            // An ASSERT, because the loop below indexes both lists by the length of the first.
            ASSERT_EQ(listed.size(), stored.size());
            for (std::size_t i = 0; i < listed.size(); ++i) {
                EXPECT_EQ(listed[i].key, stored[i].key);
                EXPECT_EQ(listed[i].value, stored[i].value);
            }
        }
    }
}

// The owner, the readers and the second writer all live in this one process, so telling a live
// store's journal from an abandoned one cannot rest on the process having ended. The counter of
// 100 would read 200 if the journal went in twice.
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

// Thirty rounds of 10 and 1 make 330. The higher level wins: a ends at 29 while b reaches 14. A
// value read and written back whole by either store would drop some of the other's additions or
// pieces.
TEST_F(StoreJournal, TwoWritersNeverUndoEachOthersCountersProgressOrRecords) {
    PreferenceStore a(path), b(path);
    a.setInt("level", 0);
    for (int round = 0; round < 30; ++round) {
        // A third connection holds the store now and then: some writes go through journals.
        std::unique_ptr<testutil::SqliteLockHolder> rival;
        // Every third round runs with the database locked, and the round after the lock is the one
        // that flushes, so kept writes get mixed with direct ones from both stores.
        if (round % 3 == 1)
            rival = std::make_unique<testutil::SqliteLockHolder>(path, "BEGIN IMMEDIATE;");
        a.addInt("con_key", 10);
        b.addInt("con_key", 1);
        a.raiseInt("level", round);
        b.raiseInt("level", round / 2);  // b's progress is older: it must not lower a's
        a.appendString("PlayedData", "|a");
        b.appendString("PlayedData", "|b");
        // Lets go of the lock before any flush; in rounds without a rival it does nothing.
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

// A stored value is brought into the int range before the change is added: 1e300 counts as
// 2147483647, and -1 makes it 2147483646. Text and NULL count as 0. Each case runs twice, as the
// addition is made either in the database or on top of a value read while it is locked, and both
// have to agree.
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
            // Creates the row that the UPDATE below changes.
            store.setInt("x", 0);
            {
                sqlite3* db = nullptr;
                // A direct connection, because setInt takes an int and could not store text, NULL
                // or 1e300.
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
            // Read before the lock is let go, so in the busy runs this is the value with the kept
            // change laid over it; the check after the flush reads what reached the file.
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
    // Time moves when the test says so, which lets retries come due without real waiting.
    double clock = 0;
    engine::LogCapture log;
    std::vector<PreferenceStore::Trouble> told;
    {
        PreferenceStore prefs(store);
        prefs.setClock([&] { return clock; });
        prefs.setUnsavedListener([&](PreferenceStore::Trouble t) { told.push_back(t); });
        // Written while there is still room, so that the database and its log exist before the
        // disk fills.
        for (int i = 0; i < 20; ++i) prefs.setInt("warm-up " + std::to_string(i), i);
        {
            // The log gives its space back first, so that the filler takes all there is.
            sqlite3* db = nullptr;
            sqlite3_open(store.c_str(), &db);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            sqlite3_close(db);
        }
        // Thirty additions of 10 make the 300 expected below, and each round appends 1000
        // characters, so the record keeps asking for new space. Every round also retries, yet the
        // listener may be told just once.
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
        // On an error file_size gives the largest value, not 0, so a log that is not there would
        // fail this check: it has to exist and be empty.
        EXPECT_EQ(fs::file_size(store + "-wal", ec), 0u) << "the log is checkpointed and cut back";
        EXPECT_TRUE(prefs.finish());
    }
    EXPECT_EQ(PreferenceStore(store).getInt("con_key"), 300);
    // integrity() opens the fixture's path, which has to name the store on the small disk here.
    path = store;
    EXPECT_EQ(integrity(), "ok");
}

TEST_F(StoreJournal, AFullDiskAtStartStillShowsTheStoredProgressAndIsWrittenOnceThereIsSpace) {
    const fs::path disk = dir / "disk";
    testutil::FullDisk full(disk, 512 * 1024);
    SCOPED_TRACE(full.how());
    const std::string store = (disk / "prefs.sqlite").string();
    {
        // Closed before the disk is filled, so the stored progress is in place when the next store
        // opens.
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
        // The disk is still full at this retry: both writes must stay pending and still show in
        // what is read.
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
    // 100 + 30, so the kept addition went in once, on top of the value stored before the disk
    // filled.
    EXPECT_EQ(reopened.getInt("con_key"), 130);
}

}  // namespace
