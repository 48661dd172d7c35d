// `velmora prefs`, run as a person runs it: values that do not fit their key are refused, a store
// that cannot be written says so with a non-zero exit, and reading never changes a file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/preferences.h"
#include "game/core/pref_keys.h"
#include "tests/engine/sqlite_lock_holder.h"

namespace fs = std::filesystem;

namespace {

// `status` stays -1 when the command could not be started or was ended by a signal, so it cannot
// be mistaken for an exit code the tests expect (0, 1 or 2). Both texts are kept raw, with their
// line ends.
struct Outcome {
    int status = -1;
    std::string out, err;
};

class PrefsCommand : public testing::Test {
protected:
    // A random name for each fixture object keeps tests that run at the same time out of each
    // other's store.
    fs::path dir = fs::temp_directory_path() /
                   ("velmora-prefs-command-" + std::to_string(std::random_device()()));
    std::string store = (dir / "prefs.sqlite").string();
    void SetUp() override {
        fs::create_directories(dir);
        // The store object is a temporary, gone at the end of this statement, so this process
        // holds no connection when the command opens the file. Every test starts from level 7.
        engine::PreferenceStore(store).setInt("level", 7);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // velmora prefs ARGS --prefs PATH, standard output and error apart.
    Outcome prefs(std::vector<std::string> args, const std::string& path = "") const {
        std::string command = "'" + (fs::path(VELMORA_BINARY_DIR) / "velmora").string() + "' prefs";
        // Each argument is wrapped in single quotes so that the shell passes it on unchanged; an
        // argument must therefore not contain a single quote itself.
        for (const std::string& a : args) command += " '" + a + "'";
        // Standard error goes to a file that the shell empties on each run, so `err` holds the
        // text of this run alone, and one pipe is enough to read standard output.
        command += " --prefs '" + (path.empty() ? store : path) + "' 2>'" +
                   (dir / "stderr").string() + "'";
        Outcome o;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return o;
        std::array<char, 4096> buffer{};
        for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            o.out.append(buffer.data(), n);
        // pclose waits for the command to end, so the error file is complete when it is read
        // below.
        const int status = pclose(pipe);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(dir / "stderr");
        o.err.assign(std::istreambuf_iterator<char>(err), {});
        return o;
    }
    // Reads the value back through a second run of the command. A printed value ends with a line
    // end and "missing" does not, so a key that really held that word would still be told apart.
    std::string stored(const std::string& key) const {
        const Outcome o = prefs({"get", key});
        return o.status == 0 ? o.out : "missing";
    }
};

TEST_F(PrefsCommand, SetStoresOnlyWhatFitsTheKeysType) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* key;
        const char* storedAfter;  // what `get` prints afterwards
    };
    // The rows share one store and build on each other: four refusals leave the 7 from SetUp, then
    // 12 and the lowest int replace it. 3000000000 is refused because an int ends at 2147483647.
    // For a key the game does not know, text that looks like a number but is no plain int needs
    // --string, while "hello" is taken as it is.
    const Case cases[] = {
        {{"level", "3000000000"}, 1, "level", "7\n"},
        {{"level", "+5"}, 1, "level", "7\n"},
        {{"level", "1e3"}, 1, "level", "7\n"},
        {{"level", "5", "--string"}, 1, "level", "7\n"},
        {{"level", "12"}, 0, "level", "12\n"},
        {{"level", "-2147483648"}, 0, "level", "-2147483648\n"},
        {{"level_order", "5"}, 0, "level_order", "5\n"},
        {{"one_shottutorial", "x"}, 1, "one_shottutorial", "missing"},
        {{"mystery", "1e3"}, 1, "mystery", "missing"},
        {{"mystery", "4000000000"}, 1, "mystery", "missing"},
        {{"mystery", "1e3", "--string"}, 0, "mystery", "1e3\n"},
        {{"other", "hello"}, 0, "other", "hello\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Outcome o = prefs(args);
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.status != 0) {
            EXPECT_NE(o.err.find("nothing was written"), std::string::npos) << o.err;
        }
        // Asked after refusals too, so a command that reports failure but has already written is
        // caught.
        EXPECT_EQ(stored(c.key), c.storedAfter);
    }
    // `get` prints a string 5 and an int 5 alike; the list shows that the type came from the key
    // and not from the look of the value.
    EXPECT_NE(prefs({"list"}).out.find("level_order (string) = 5"), std::string::npos);
}

TEST_F(PrefsCommand, KeysListsWhatTheGameReadsAndSetWarnsOfAnyOtherKey) {
    const Outcome keys = prefs({"keys"});
    EXPECT_EQ(keys.status, 0);
    EXPECT_NE(keys.out.find("con_key            int    the coin balance"), std::string::npos)
        << keys.out;
    // A set that the game would never see says so (it is still made: tools may keep keys).
    const Outcome coins = prefs({"set", "coins", "2000"});
    EXPECT_EQ(coins.status, 0);
    EXPECT_NE(coins.err.find("the game does not read 'coins'"), std::string::npos) << coins.err;
    EXPECT_NE(coins.err.find("velmora prefs keys"), std::string::npos);
    // Known keys must be stored without the warning. The comparison below goes through std::string
    // because two char pointers would be compared by address.
    for (const char* key : {"con_key", "one_shotsave_hint_seen", "cloud_record_native"}) {
        SCOPED_TRACE(key);
        const Outcome o =
            prefs({"set", key, key == std::string("cloud_record_native") ? "{}" : "5"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err.find("does not read"), std::string::npos) << o.err;
    }
    // Every key a real play-through stores is one that `keys` lists, with the type it holds.
    const std::string run = "'" + (fs::path(VELMORA_BINARY_DIR) / "velmora").string() +
                            "' --headless --autopilot --frames 8000 --prefs '" + store +
                            "' >/dev/null 2>&1";
    // The game plays on the same store, with the values set above still in it. It has ended before
    // the store is opened here.
    ASSERT_EQ(std::system(run.c_str()), 0);
    engine::PreferenceStore played(store);
    // Keeps the loop below from passing on a nearly empty store.
    ASSERT_GT(played.entries().size(), 10u);
    for (const auto& e : played.entries()) {
        if (e.key == "coins" || e.key == "mystery") continue;  // written by this test
        SCOPED_TRACE(e.key);
        const auto type = Velmora_PrefKeys::typeOf(e.key);
        ASSERT_TRUE(type.has_value()) << "`velmora prefs keys` does not list it";
        // Compares two yes/no answers, so it fails both when an Int key holds something else and
        // when another kind of key holds an int.
        EXPECT_EQ(*type == Velmora_PrefKeys::Type::Int, std::holds_alternative<int>(e.value));
    }
}

TEST_F(PrefsCommand, WritesThatCannotBeMadeFailAndSaySo) {
    // Locked shuts out readers as well as writers. Busy holds the write lock alone, so the command
    // can still read the store. In the other two cases the path is not a file that could be a
    // store.
    enum class Situation { Locked, Busy, Directory, Fifo };
    struct Case {
        const char* name;
        Situation situation;
        const char* why;
    };
    const Case cases[] = {
        {"locked by another process", Situation::Locked, "locked by another process"},
        {"a write transaction held elsewhere", Situation::Busy, "locked"},
        {"a directory", Situation::Directory, "not a regular file"},
        {"a fifo, like /dev/null", Situation::Fifo, "not a regular file"},
    };
    const std::string other = (dir / "other").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testutil::SqliteLockHolder> holder;
        std::string path = store;
        if (c.situation == Situation::Locked)
            holder = std::make_unique<testutil::SqliteLockHolder>(
                store, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
        // The delete is part of an open transaction. The read-back of level 7 at the end of the
        // case relies on it not being committed.
        if (c.situation == Situation::Busy)
            holder = std::make_unique<testutil::SqliteLockHolder>(
                store, "BEGIN IMMEDIATE; DELETE FROM prefs;");
        if (holder) {
            // If the lock were not held, the writes below would succeed and the failure would
            // point at the wrong place.
            ASSERT_TRUE(holder->held());
        }
        // The assignment inside the call also points the command at the new object; the fixture's
        // store is then left out of the writes.
        if (c.situation == Situation::Directory) fs::create_directory(path = other);
        if (c.situation == Situation::Fifo) {
            ASSERT_EQ(::mkfifo((path = other).c_str(), 0666), 0);
        }

        // The busy store is readable: a delete of a missing key fails for that reason alone.
        const std::vector<std::vector<std::string>> writes =
            c.situation == Situation::Busy
                ? std::vector<std::vector<std::string>>{{"set", "level", "8"}, {"reset"}}
                : std::vector<std::vector<std::string>>{
                      {"set", "level", "8"}, {"delete", "level"}, {"reset"}};
        // A copy of each list, because the wait option is added to it.
        for (auto args : writes) {
            SCOPED_TRACE(args[0]);
            // A short wait: the store stays busy however long the command waits.
            args.insert(args.end(), {"--wait-ms", "100"});
            const Outcome o = prefs(args, path);
            EXPECT_EQ(o.status, 1);
            EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
            EXPECT_EQ(o.out.find("reset"), std::string::npos) << "no success is claimed";
        }
        // Must come before the read-back below, which could not read a store that is still locked
        // exclusively.
        if (holder) holder->release();
        std::error_code ignored;
        if (c.situation == Situation::Directory) {
            // The refused command must also leave the object in place and not put a store file
            // there instead.
            EXPECT_TRUE(fs::is_directory(path));
        }
        if (c.situation == Situation::Fifo) {
            EXPECT_TRUE(fs::is_fifo(path));
        }
        // The fifo case uses the same path as the directory case, and mkfifo fails on a name that
        // exists. Removing a path that is not there is no error.
        fs::remove_all(other, ignored);
        EXPECT_EQ(stored("level"), "7\n") << "the store itself is as it was";
    }
    EXPECT_EQ(prefs({"delete", "no-such-key"}).status, 1) << "deleting nothing is not a success";
}

TEST_F(PrefsCommand, WaitsAsLongAsToldForABusyStore) {
    // One value below the range, one just above it, one that is no number and one that is no whole
    // number. Status 2 tells a bad argument from a write that failed, which gives 1.
    for (const char* bad : {"-1", "600001", "soon", "1.5"}) {
        const Outcome o = prefs({"set", "level", "8", "--wait-ms", bad});
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_NE(o.err.find("--wait-ms needs milliseconds (0 to 600000)"), std::string::npos)
            << bad << ": " << o.err;
    }
    // The busy writer is a connection of this process: a holder in a child of its own would
    // wait for the command too, which inherits the pipe that releases it.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM prefs;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    const Outcome impatient = prefs({"set", "level", "8", "--wait-ms", "0"});
    EXPECT_EQ(impatient.status, 1) << impatient.err;
    EXPECT_NE(impatient.err.find("locked"), std::string::npos) << impatient.err;
    // Let go well within the wait: the write goes through.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    });
    const Outcome patient = prefs({"set", "level", "9", "--wait-ms", "60000"});
    // Joined before any check, since a thread that is still joinable when it is destroyed ends the
    // program. The writer is also closed by then, so the read-back meets no lock.
    release.join();
    EXPECT_EQ(patient.status, 0) << patient.err;
    // 9 differs from the 7 of SetUp and from the 8 of the impatient run, so it shows which write
    // went through.
    EXPECT_EQ(stored("level"), "9\n");
}

TEST_F(PrefsCommand, ReadingNeverRenamesReplacesOrCreates) {
    const std::string junk = (dir / "junk.sqlite").string(), fifo = (dir / "fifo").string(),
                      missing = (dir / "missing.sqlite").string();
    std::ofstream(junk, std::ios::binary) << std::string(2048, 'Z');
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Opening a fifo for reading normally blocks until a writer comes, and there is none here:
    // that the command returns at all is part of this check.
    for (const std::string& path : {junk, fifo, dir.string()}) {
        SCOPED_TRACE(path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"list"}, {"get", "level"}}) {
            const Outcome o = prefs(args, path);
            EXPECT_EQ(o.status, 1);
            EXPECT_NE(o.err.find("nothing was read"), std::string::npos) << o.err;
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(dir));
    std::ifstream in(junk, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(2048, 'Z'));
    // A store that does not exist reads as an empty one with status 0, unlike the unusable paths
    // above, which give 1.
    const Outcome none = prefs({"list"}, missing);
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.empty());
    EXPECT_FALSE(fs::exists(missing)) << "listing a store that is not there creates none";
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir))
        files += e.path().filename().string().find("damaged") != std::string::npos;
    EXPECT_EQ(files, 0);
}

}  // namespace
