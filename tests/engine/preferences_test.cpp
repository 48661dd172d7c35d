// The preference store: typed values and defaults, kill safety, the files it may and may not
// touch, other connections holding it, SQL-safe keys, numbers the game did not write.
#include "engine/prefs/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/engine/sqlite_lock_holder.h"

using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own, open to other users because some checks run in a child that
// has given up root.
class PreferencesTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("velmora-prefs-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "prefs.sqlite").string();
    void SetUp() override {
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::all);  // the unprivileged child below works in it too
    }
    // Permissions come first: a test that stopped early may have left the folder read-only, and
    // then its files could not be removed.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::all, ignored);
        fs::remove_all(dir, ignored);
    }
    // A healthy store holding "level" = 7, usable by anyone.
    void makeStore() {
        // The temporary store closes here, which leaves the database file alone in the folder, so
        // one permission change makes the store usable by the child's user.
        PreferenceStore(path).setInt("level", 7);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write |
                                  fs::perms::others_read | fs::perms::others_write);
    }
    // Runs SQL on the store through a connection of its own.
    void sql(const std::string& statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The side journals next to the store.
    std::vector<fs::path> journals() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".pending-") != std::string::npos)
                out.push_back(e.path());
        return out;
    }
    int asides() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) ++n;
        return n;
    }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs fn in a child process, as an unprivileged user when the tests run as root (so that the
// folder and file permissions hold), and returns what it returned.
std::string inUnprivilegedChild(const std::function<std::string()>& fn) {
    // The pipe is how the result comes back, since a gtest failure recorded in the child would not
    // reach the parent. Exit code 3 means the user change failed, 1 that the text was not sent
    // whole.
    int fd[2];
    if (::pipe(fd) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fd[0]);
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const std::string out = fn();
        // Leaves through _exit, so the child's copies of the test's objects, a lock holder among
        // them, are not destroyed there.
        const bool sent =
            ::write(fd[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(fd[1]);
    // Reads to the end before waiting: a child with more text than the pipe holds would otherwise
    // block in write while the parent waits for it to exit.
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return out;
}

const char* statusName(PreferenceStore::Status s) {
    switch (s) {
        case PreferenceStore::Status::Writable:
            return "writable";
        case PreferenceStore::Status::ReadOnly:
            return "read-only";
        case PreferenceStore::Status::Memory:
            return "memory";
    }
    return "?";
}

TEST_F(PreferencesTest, TypedValuesDefaultsAndDeletion) {
    PreferenceStore store(path);
    EXPECT_EQ(store.getInt("level", 7), 7);
    EXPECT_EQ(store.getString("order", "|1,2"), "|1,2");
    store.setInt("level", 3);
    // Spliced into a statement, this value would end the string and drop the table; it has to come
    // back unchanged.
    store.setString("order", "a'; DROP TABLE prefs; --");
    store.setString("key with 'quotes' and \"more\"", "x");
    EXPECT_EQ(store.getInt("level"), 3);
    EXPECT_EQ(store.getString("order"), "a'; DROP TABLE prefs; --");
    EXPECT_EQ(store.getString("key with 'quotes' and \"more\""), "x");
    // The type is part of the match: "level" holds 3 and "order" holds text, so asking for the
    // other type gives the caller's default.
    EXPECT_EQ(store.getString("level", "none"), "none") << "an int does not read as a string";
    EXPECT_EQ(store.getInt("order", -1), -1);
    store.deleteKey("level");
    EXPECT_FALSE(store.has("level"));
    EXPECT_EQ(store.entries().size(), 2u);
    store.deleteAll();
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(PreferencesTest, ValuesSurviveReopening) {
    { PreferenceStore(path).setInt("coins", 42); }
    EXPECT_EQ(PreferenceStore(path).getInt("coins"), 42);
}

// No rival holds the store here, so this is the plain path: a child writes until it is killed, and
// the store must hold at least the last pair of writes it acknowledged.
TEST_F(PreferencesTest, EveryReturnedWriteSurvivesSigkill) {
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFd[0]);
        PreferenceStore store(path);
        for (int i = 1;; ++i) {
            store.setInt("counter", i);
            store.setString("text", std::to_string(i));
            // Tell the parent which write has returned.
            if (::write(pipeFd[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(pipeFd[1]);
    // Lets the child run for at least 300 rounds, then drains what it had sent before it died, so
    // lastAcked is the last round it reported as returned.
    int lastAcked = 0, value = 0;
    while (lastAcked < 300 && ::read(pipeFd[0], &value, sizeof value) == sizeof value)
        lastAcked = value;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(pipeFd[0], &value, sizeof value) == sizeof value) lastAcked = value;
    ::close(pipeFd[0]);
    ASSERT_GE(lastAcked, 300);
    PreferenceStore reopened(path);
    // At least, not equal: the round in progress at the kill may have been stored before its
    // number was sent.
    EXPECT_GE(reopened.getInt("counter"), lastAcked);
    // The "0" keeps a missing text from throwing in stoi, and fails the comparison instead.
    EXPECT_GE(std::stoi(reopened.getString("text", "0")), lastAcked);
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideAndDefaultsComeBack) {
    {
        // The file is not empty and does not begin with SQLite's header. Leaving the block closes
        // the stream, so the bytes are in the file before the store opens.
        std::ofstream junk(path, std::ios::binary);
        junk << std::string(4096, '\x5a') << "definitely not a database";
    }
    engine::LogCapture log;
    PreferenceStore store(path);
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_EQ(store.getInt("level", 0), 0);
    store.setInt("level", 5);
    // A second store on the same path finds 5, so a new database has taken the place of the
    // damaged file.
    EXPECT_EQ(PreferenceStore(path).getInt("level"), 5);
    int asides = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) ++asides;
    EXPECT_EQ(asides, 1);
}

TEST_F(PreferencesTest, UnwritableLocationFallsBackToMemory) {
    engine::LogCapture log;
    // Not even root can make a folder under /proc, so the result does not depend on who runs the
    // tests.
    PreferenceStore store("/proc/velmora-cannot-be-here/prefs.sqlite");
    store.setInt("level", 2);
    EXPECT_EQ(store.getInt("level"), 2);
    EXPECT_TRUE(log.contains("in memory"));
}

// Per case: put something at path, let the child open it, write 9 and close, then compare what
// lies in the folder with what was there, and read level back. The child does the opening because
// root would pass over the permissions.
TEST_F(PreferencesTest, OpeningTouchesNothingButADamagedRegularFile) {
    enum class Setup {
        Healthy,
        NotADatabase,
        Directory,
        Fifo,
        Locked,
        ReadOnlyFolder,
        ReadOnlyFile
    };
    struct Case {
        const char* name;
        Setup setup;
        const char* status;   // what the opened store says of itself
        int levelRead;        // "level" as the opened store reads it
        int levelAfter;       // "level" as a later reader sees it once the store wrote 9 and closed
                              // (-1: no store)
        const char* logLine;  // a fragment of the store's log
        bool lost;            // the write of 9 was saved nowhere, and the log says so
    };
    // A read-only file still saves the 9, since its folder takes a journal; a read-only folder
    // takes neither, so 7 stays and the loss is logged. A locked store reads 0, not 7 or 8, until
    // the lock goes, and then the journal gives 9.
    const Case cases[] = {
        {"healthy", Setup::Healthy, "writable", 7, 9, "", false},
        {"not a database", Setup::NotADatabase, "writable", 0, 9, "damaged; moved aside", false},
        {"a directory", Setup::Directory, "memory", 0, -1, "is not a regular file", true},
        {"a fifo, like /dev/null", Setup::Fifo, "memory", 0, -1, "is not a regular file", true},
        // The write waits in the journal beside the store until the lock is let go.
        {"locked by another process", Setup::Locked, "memory", 0, 9, "locked by another process",
         false},
        {"in a read-only folder", Setup::ReadOnlyFolder, "read-only", 7, 7,
         "progress is not being saved", true},
        {"a read-only file", Setup::ReadOnlyFile, "read-only", 7, 9, "is read-only", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::permissions(dir, fs::perms::all, ignored);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path(), ignored);

        std::unique_ptr<testutil::SqliteLockHolder> holder;
        switch (c.setup) {
            case Setup::Healthy:
                makeStore();
                break;
            case Setup::NotADatabase:
                std::ofstream(path, std::ios::binary) << std::string(4096, 'Z');
                break;
            case Setup::Directory:
                fs::create_directory(path);
                break;
            case Setup::Fifo:
                ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
                break;
            case Setup::Locked:
                makeStore();
                // As the sqlite3 shell holds it: an exclusive lock, and a committed write still in
                // the log.
                holder = std::make_unique<testutil::SqliteLockHolder>(
                    path,
                    "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                    "UPDATE prefs SET ival = 8 WHERE key = 'level'; COMMIT;");
                // Both preconditions matter: exclusive mode keeps the lock after COMMIT, and the
                // log file carries the 8, which would be lost if opening removed it.
                ASSERT_TRUE(holder->held());
                ASSERT_TRUE(fs::exists(path + "-wal"));
                break;
            case Setup::ReadOnlyFolder:
                makeStore();
                // The child can list the folder and read the file but create nothing beside it,
                // neither a journal nor SQLite's log.
                fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
                break;
            case Setup::ReadOnlyFile:
                makeStore();
                fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
                break;
        }
        // Not for the directory, which has no bytes to read, nor for the fifo, where opening for
        // reading would block without a writer.
        const std::string before =
            c.setup == Setup::Directory || c.setup == Setup::Fifo ? "" : contents(path);

        const std::string seen = inUnprivilegedChild([&] {
            engine::LogCapture log;
            PreferenceStore::Options quick;
            quick.openWaitMs = 200;
            std::ostringstream out;
            {
                PreferenceStore store(path, quick);
                out << statusName(store.status()) << '\n' << store.getInt("level", 0) << '\n';
                store.setInt("level", 9);
                out << store.getInt("level", 0) << '\n';
            }
            // Read after the block has closed the store, because the message about a lost write
            // may come at closing.
            for (const auto& line : log.lines()) out << line << '\n';
            return out.str();
        });
        std::istringstream in(seen);
        std::string status, level, levelAfterWrite;
        std::getline(in, status);
        std::getline(in, level);
        std::getline(in, levelAfterWrite);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(level, std::to_string(c.levelRead));
        EXPECT_EQ(levelAfterWrite, "9") << "the game plays on with what it wrote";
        EXPECT_NE(seen.find(c.logLine), std::string::npos) << seen;
        EXPECT_EQ(seen.find("could not be saved anywhere") != std::string::npos, c.lost) << seen;

        // Nothing but the damaged file was moved, renamed, replaced or deleted.
        EXPECT_EQ(asides(), c.setup == Setup::NotADatabase ? 1 : 0);
        if (c.setup == Setup::Directory) {
            EXPECT_TRUE(fs::is_directory(path));
        } else if (c.setup == Setup::Fifo) {
            EXPECT_TRUE(fs::is_fifo(path));
        } else if (c.setup != Setup::Healthy && c.setup != Setup::NotADatabase) {
            // The healthy store and the replaced one do change; the locked and read-only files
            // must be the same byte for byte.
            EXPECT_EQ(contents(path), before);
        }
        if (c.setup == Setup::Locked) {
            EXPECT_TRUE(fs::exists(path + "-wal")) << "its journal is never deleted";
        }
        // Let go only now, so that the checks above ran against a store still held.
        if (holder) holder->release();

        fs::permissions(dir, fs::perms::all, ignored);
        if (c.levelAfter >= 0) {
            PreferenceStore::Options reading;
            // Read-only, so the check does not move a waiting journal into the store; the 9 kept
            // beside a locked or read-only file is read from there.
            reading.access = PreferenceStore::Access::ReadOnly;
            EXPECT_EQ(PreferenceStore(path, reading).getInt("level", -1), c.levelAfter);
        }
    }
}

TEST_F(PreferencesTest, ReadingCreatesChangesAndMovesNothing) {
    PreferenceStore::Options reading;
    reading.access = PreferenceStore::Access::ReadOnly;
    {
        PreferenceStore missing(path, reading);
        EXPECT_TRUE(missing.entries().empty());
        EXPECT_TRUE(missing.problem().empty()) << "no store yet is not a fault";
    }
    EXPECT_FALSE(fs::exists(path)) << "reading creates no store";
    makeStore();
    PreferenceStore(path, reading).entries();
    // One entry is the database itself; a -wal, -shm or journal file would make it more.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "nor leaves journal files behind";
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << std::string(4096, 'Z');
    PreferenceStore damaged(path, reading);
    // A writable store moves such a file aside; a reader reports it and leaves it in place.
    EXPECT_EQ(damaged.status(), PreferenceStore::Status::Memory);
    EXPECT_EQ(damaged.problem(), "is not a database or is damaged");
    EXPECT_EQ(contents(path), std::string(4096, 'Z'));
    EXPECT_EQ(asides(), 0);
}

TEST_F(PreferencesTest, AWriteToABusyStoreGoesToTheJournalAndIntoTheStoreWhenItIsFree) {
    makeStore();
    engine::LogCapture log;
    // Opened before the lock is taken, so the store is writable and it is the writes that meet the
    // lock.
    engine::Engine engine(std::make_unique<engine::HeadlessPlatform>(), {path, 1});
    testutil::SqliteLockHolder writer(
        path, "BEGIN IMMEDIATE; UPDATE prefs SET sval = 'other' WHERE key = 'x';");
    ASSERT_TRUE(writer.held());
    // Order matters for level: set, deleted and set again ends at 10, while a replay out of order
    // could leave 9 or nothing.
    engine::Prefs::setInt("level", 9);
    engine::Prefs::appendString("PlayedData", "|1,2");
    engine::Prefs::deleteKey("level");
    engine::Prefs::setInt("level", 10);
    engine::Prefs::addInt("con_key", 79);
    EXPECT_EQ(engine.prefs().pendingWrites(), 5u) << "every write is kept, in order";
    EXPECT_EQ(engine.prefs().unsavedWrites(), 0u) << "all of them are on disk, in the journal";
    EXPECT_EQ(engine::Prefs::getInt("level"), 10) << "reads see the kept writes at once";
    EXPECT_EQ(engine::Prefs::getString("PlayedData"), "|1,2");
    EXPECT_EQ(engine::Prefs::getInt("con_key"), 79);
    EXPECT_EQ(journals().size(), 1u);
    engine.simulate(1.0);
    EXPECT_EQ(engine.prefs().pendingWrites(), 5u) << "still held: still kept";
    EXPECT_TRUE(log.contains("busy"));
    EXPECT_EQ(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [](const std::string& l) { return l.find("busy") != std::string::npos; }),
        1)
        << "said once, not at every retry";
    writer.release();
    engine.simulate(3.0);  // the retries back off, up to 2 s apart
    EXPECT_EQ(engine.prefs().pendingWrites(), 0u);
    EXPECT_TRUE(log.contains("5 kept write(s) saved"));
    EXPECT_TRUE(journals().empty()) << "a journal whose writes are in the store is deleted";
    PreferenceStore other(path);
    EXPECT_EQ(other.getInt("level"), 10);
    EXPECT_EQ(other.getString("PlayedData"), "|1,2");
    EXPECT_EQ(other.getInt("con_key"), 79);
}

TEST_F(PreferencesTest, KeptWritesAreWrittenWhenTheStoreFinishes) {
    makeStore();
    {
        PreferenceStore store(path);
        {
            // The lock ends with the inner block, before finish; no flush comes between, so finish
            // itself has to write what was kept.
            testutil::SqliteLockHolder writer(path, "BEGIN IMMEDIATE; DELETE FROM prefs;");
            ASSERT_TRUE(writer.held());
            store.deleteAll();
            store.setString("PlayedData", "|1,2|3,4");
            EXPECT_EQ(store.entries().size(), 1u);
            EXPECT_FALSE(store.has("level")) << "the reset is seen before it is written";
        }
        EXPECT_TRUE(store.finish());
        EXPECT_EQ(store.pendingWrites(), 0u);
    }
    PreferenceStore reopened(path);
    EXPECT_FALSE(reopened.has("level"));
    // The reset goes in before the text; the other way round would erase it.
    EXPECT_EQ(reopened.getString("PlayedData"), "|1,2|3,4");
}

TEST_F(PreferencesTest, WriteListenerHearsEveryWriteOnceItReachedTheFile) {
    makeStore();
    PreferenceStore store(path);
    std::vector<int> seen;  // the level another connection reads from the file at each call
    // Opens the file anew at each call, so a listener told too early would record the old level.
    store.setWriteListener([&] { seen.push_back(PreferenceStore(path).getInt("level", -1)); });
    store.setInt("level", 4);
    store.setString("order", "|1,2");
    (void)store.getInt("level");  // reads are not writes
    store.deleteKey("level");
    {
        testutil::SqliteLockHolder writer(path, "BEGIN IMMEDIATE;");
        ASSERT_TRUE(writer.held());
        store.setInt("level", 9);
        EXPECT_EQ(seen.size(), 3u) << "a kept write is not in the file yet";
    }
    store.flush();
    store.deleteAll();
    // One call per write: 4 for the set, 4 again since order leaves level alone, -1 after the
    // delete, 9 when the kept write is flushed, -1 after deleteAll.
    EXPECT_EQ(seen, (std::vector<int>{4, 4, -1, 9, -1}));
}

TEST_F(PreferencesTest, NumbersTheGameDidNotWriteReadAsTheNearestInt) {
    struct Case {
        const char* stored;
        int reads;
        bool logged;  // a value that is not an int says so once
    };
    // Values outside the range stop at its end and fractions are cut toward zero, so -2.5 reads as
    // -2, not -3. The last row is INT_MAX itself, an ordinary int, and is not logged.
    const Case cases[] = {
        {"3000000000", INT_MAX, true},
        {"-3000000000", INT_MIN, true},
        {"9223372036854775807", INT_MAX, true},
        {"5.9", 5, true},
        {"-2.5", -2, true},
        {"1e300", INT_MAX, true},
        {"2147483647", INT_MAX, false},
    };
    makeStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        sql(std::string("UPDATE prefs SET ival = ") + c.stored + " WHERE key = 'level';");
        engine::LogCapture log;
        // New for each case, because a store says once that a value is not an int.
        PreferenceStore store(path);
        EXPECT_EQ(store.getInt("level", 0), c.reads);
        ASSERT_EQ(store.entries().size(), 1u);
        EXPECT_EQ(std::get<int>(store.entries()[0].value), c.reads);
        EXPECT_EQ(log.contains("not an int"), c.logged);
    }
}

}  // namespace
