// The game's progress under faults, played by the real program (velmora --autopilot): killed while
// another program holds the store, killed right after a banked win, ending while the store is
// held, the disk filling up during play or full from the start, and a second game on the same
// store. Every write the trace says was saved ("prefs" / "write" to the store or the journal) must
// be in the store afterwards, and the store must stay sound.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/preferences.h"
#include "tests/engine/full_disk.h"
#include "tests/engine/journal_line.h"
#include "tests/engine/sqlite_lock_holder.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// One run of the game, its trace read from its standard output as it comes (a pipe, so that a
// full disk or a file-size limit never cuts the trace short).
class Game {
public:
    /// `noRoom`: the game starts with a file-size limit of 0 (no file of it may grow).
    Game(const std::vector<std::string>& args, const fs::path& errFile, bool noRoom = false) {
        // Made before the fork: the child of a process with threads only calls what is safe.
        std::vector<std::string> all{(fs::path(VELMORA_BINARY_DIR) / "velmora").string(),
                                     "--headless", "--trace", "/dev/stdout"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `all`, which must not change or go away before
        // execv. The null pointer added after the loop ends the list, as execv requires.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errPath = errFile.string();
        int out[2];
        // On failure `_pid` stays -1 and no reader is started, so the destructor has nothing to
        // kill or join.
        if (::pipe(out) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], 1);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::close(out[0]);
            ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write instead of killing
            // Only the soft limit is 0. The hard limit stays unlimited so that the test can raise
            // the soft one again later with prlimit. Limit and ignored signal both survive execv,
            // so a write that would grow a file fails with an error in the game; pipes are not
            // affected, so the trace still gets through.
            if (noRoom) {
                const rlimit none{0, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &none);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent's copy of the write end is closed just above; with it open, read would never
        // report the end of the output. The thread also keeps the pipe drained, so that a long
        // trace does not block the game.
        _reader = std::thread([this, fd = out[0]] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                // Held for the append alone, so trace() can take its copy while the game is still
                // writing.
                std::lock_guard lock(_mutex);
                _text.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
    }
    ~Game() {
        // A failed ASSERT leaves a test with the game still running. It is killed and reaped here,
        // so that neither a process nor a joinable thread outlives the object.
        if (_pid > 0 && !_ended) {
            ::kill(_pid, SIGKILL);
            wait();
        }
        if (_reader.joinable()) _reader.join();
    }
    pid_t pid() const { return _pid; }
    // SIGKILL cannot be caught, so the game gets no chance to flush or close anything. After the
    // wait, the trace holds all that it had written to the pipe.
    void kill() {
        ::kill(_pid, SIGKILL);
        wait();
    }
    /// The exit status, -1 when killed.
    int wait() {
        // A process can be reaped once; later calls return the stored status.
        if (_ended) return _status;
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _ended = true;
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The reader ends when the game's end of the pipe is closed, so joining after waitpid
        // means that trace() is complete from here on.
        if (_reader.joinable()) _reader.join();
        return _status;
    }
    // Copies the text under the lock and parses the copy outside it, so that the reader is not
    // held up. Each call parses everything again from the first line.
    std::vector<json> trace() {
        std::string text;
        {
            std::lock_guard lock(_mutex);
            text = _text;
        }
        std::vector<json> lines;
        std::size_t pos = 0;
        // Stops at the last line end: a final line that is still arriving, or that a kill cut
        // short, is left out and not taken for a broken one.
        for (std::size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
            // With exceptions turned off, text that is no JSON gives a discarded value, which is
            // no object and is skipped.
            auto line = json::parse(text.substr(pos, end - pos), nullptr, false);
            if (line.is_object()) lines.push_back(std::move(line));
        }
        return lines;
    }
    /// The store's and the interface's lines of the trace, to show when a check fails.
    std::string story() {
        std::string out;
        for (const json& l : trace())
            if (l.value("kind", "") == "prefs" || l.value("kind", "") == "log" ||
                l.value("name", "") == "toast")
                out += l.dump() + "\n";
        // Keeps the last 6000 characters, where the events nearest to the failure are.
        return out.size() > 6000 ? out.substr(out.size() - 6000) : out;
    }
    /// Waits (real time) until a trace line passes `test`; false after `seconds`.
    bool waitFor(const std::function<bool(const json&)>& test, double seconds = 120) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            for (const json& line : trace())
                if (test(line)) return true;
            // Set by wait(), after which no more lines can come; the whole trace has just been
            // searched above.
            if (_ended) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    // Stays -1 until the fork, and the destructor kills nothing while it is not positive.
    pid_t _pid = -1;
    bool _ended = false;
    int _status = -1;
    std::thread _reader;
    // Guards `_text`, which the reader thread extends while the test's thread copies it. The other
    // members are used by the test's thread.
    std::mutex _mutex;
    std::string _text;
};

// Tells whether a trace line reports a write that reached the disk, in the store or in a journal,
// and, when `key` is given, whether that key was part of it. Kind and name are tested first
// because the fields under "data" are then read without a check that they exist.
bool savedWrite(const json& line, const char* key = nullptr) {
    if (line.value("kind", "") != "prefs" || line.value("name", "") != "write") return false;
    const std::string to = line["data"].value("to", "");
    if (to != "store" && to != "journal") return false;
    return !key || line["data"]["values"].contains(key);
}

// The last value of each progress key that the trace says was saved.
struct Acknowledged {
    int level = 0, coins = 0;
    std::size_t played = 0;  // length of the played record
    int wins = 0;
};
// Walks the trace in order, so a later write replaces an earlier one: levels 6 and then 7 give 7.
// Writes that were not saved are skipped, since losing those breaks no promise.
Acknowledged acknowledged(const std::vector<json>& trace) {
    Acknowledged a;
    for (const json& line : trace) {
        if (!savedWrite(line)) continue;
        const json& v = line["data"]["values"];
        if (v.contains("level") && v["level"].is_number()) a.level = v["level"].get<int>();
        if (v.contains("con_key") && v["con_key"].is_number()) a.coins = v["con_key"].get<int>();
        // The record is compared by length alone, so its size is kept and not its text.
        if (v.contains("PlayedData") && v["PlayedData"].is_string()) {
            a.played = v["PlayedData"].get<std::string>().size();
            ++a.wins;
        }
    }
    return a;
}

class StoreFaults : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("velmora-store-faults-" + std::to_string(std::random_device()()));
    // The store has a folder of its own below `dir`. Logs and error files lie outside it, so a
    // full disk hits the store and the files beside it and not the evidence the tests read.
    fs::path disk = dir / "disk";
    std::string store = (disk / "prefs.sqlite").string();
    void SetUp() override { fs::create_directories(disk); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // A player at chain 5 with 100 coins.
    void seed() {
        engine::PreferenceStore s(store);
        s.setInt("level", 5);
        s.setInt("con_key", 100);
    }
    // The default number of frames is far more than a test waits for, so such a game runs until it
    // is killed. A small number lets it end by itself.
    std::vector<std::string> autopilot(const char* frames = "100000000") const {
        return {"--autopilot",
                "--frames",
                frames,
                "--prefs",
                store,
                "--log",
                (dir / "game.log").string()};
    }
    std::string log() const {
        std::ifstream in(dir / "game.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Nothing acknowledged is lost, and SQLite finds the store sound.
    void expectKept(const Acknowledged& a) {
        {
            // The inner block closes this connection before SQLite's own check below. It also has
            // to come before the search for journals, which are expected to be gone once they are
            // replayed.
            engine::PreferenceStore after(store);  // replays any journal left behind
            EXPECT_GE(after.getInt("level"), a.level);
            EXPECT_GE(after.getInt("con_key"), a.coins);
            EXPECT_GE(after.getString("PlayedData").size(), a.played);
            EXPECT_EQ(after.pendingWrites(), 0u);
        }
        sqlite3* db = nullptr;
        sqlite3_open(store.c_str(), &db);
        // Starts empty, so a database that cannot be opened or queried fails the comparison with
        // "ok" as well.
        std::string result;
        sqlite3_exec(
            db, "PRAGMA integrity_check;",
            [](void* out, int, char** v, char**) {
                *static_cast<std::string*>(out) = v[0] ? v[0] : "";
                return 0;
            },
            &result, nullptr);
        sqlite3_close(db);
        EXPECT_EQ(result, "ok");
        for (const auto& e : fs::directory_iterator(disk))
            EXPECT_EQ(e.path().filename().string().find(".pending-"), std::string::npos)
                << "a journal is left: " << e.path();
    }
};

// Makes a test for waitFor(): won(6) passes on the first saved level of 7 or more. savedWrite()
// comes first and proves that the key is there, so reading the number is valid.
const auto won = [](int above) {
    return [above](const json& l) {
        return savedWrite(l, "level") && l["data"]["values"]["level"].get<int>() > above;
    };
};

TEST_F(StoreFaults, NothingAcknowledgedIsLost) {
    enum class Fault {
        KilledWhileLocked,
        KilledAfterAWin,
        EndsWhileLocked,
        DiskFillsUp,
        FullAtStart,
        SmallDisk
    };
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {
        {"killed while another program holds the store", Fault::KilledWhileLocked},
        {"killed right after a banked win", Fault::KilledAfterAWin},
        {"ends while another program holds the store", Fault::EndsWhileLocked},
        {"the disk fills up during play", Fault::DiskFillsUp},
        {"the disk is full from the start", Fault::FullAtStart},
        {"a new store on a disk with 192 KB free", Fault::SmallDisk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The small disk starts without a store, so the game has to create the file and let it
        // grow within 192 KB. The other cases start from the seeded player on 256 KB.
        const bool small = c.fault == Fault::SmallDisk;
        // Comes before seed(), because a file system mounted on the folder would hide a store made
        // there earlier. `full`, `rival` and `game` are destroyed in reverse order, so if an
        // ASSERT leaves the loop the game is killed before the lock and the disk go.
        testutil::FullDisk full(disk, (small ? 192 : 256) * 1024);
        if (!small) seed();
        std::unique_ptr<testutil::SqliteLockHolder> rival;
        if (c.fault == Fault::KilledWhileLocked || c.fault == Fault::EndsWhileLocked) {
            // Taken before the game starts, so the game finds the store held from its first write.
            // The update sets every number to 0 in an open transaction; if it were committed, the
            // levels and coins checked at the end would show it.
            rival = std::make_unique<testutil::SqliteLockHolder>(
                store, "BEGIN IMMEDIATE; UPDATE prefs SET ival = 0;");
            ASSERT_TRUE(rival->held());
        }
        // Filled after seeding, so that the player's starting state is already stored.
        if (c.fault == Fault::FullAtStart) full.fill();
        // Without a tmpfs, the game's own file-size limit stands for its full disk.
        Game game(c.fault == Fault::EndsWhileLocked ? autopilot("20000") : autopilot(),
                  dir / "stderr", c.fault == Fault::FullAtStart && !full.mounted());
        switch (c.fault) {
            case Fault::KilledWhileLocked:
                ASSERT_TRUE(game.waitFor(won(7))) << "two chains won while the store is held";
                // A saved level alone does not say where it went; this asks for a write that was
                // acknowledged from the journal while the lock is held.
                EXPECT_TRUE(game.waitFor(
                    [](const json& l) { return savedWrite(l) && l["data"]["to"] == "journal"; }));
                game.kill();
                break;
            case Fault::KilledAfterAWin:
                ASSERT_TRUE(game.waitFor(won(6)));
                // Follows as soon as the line is seen, at most a few polls after the write, to
                // leave the game little time for anything else.
                game.kill();
                break;
            case Fault::SmallDisk: {
                // The log must not take the room the store's file needs to take it in.
                ASSERT_TRUE(game.waitFor(won(8))) << "every win is stored (" << full.how() << ")\n"
                                                  << game.story();
                // Killed before the trace is read, so that the count below covers all lines and
                // not just those that had arrived.
                game.kill();
                const auto trace = game.trace();
                EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                        [](const json& l) {
                                            return l.value("kind", "") == "prefs" &&
                                                   l.value("name", "") == "unsaved";
                                        }),
                          0)
                    << game.story();
                break;
            }
            case Fault::EndsWhileLocked:
                // This run has a limit of 20000 frames and ends by itself with the store still
                // held, so its last progress cannot go into the store.
                EXPECT_EQ(game.wait(), 0) << "the progress is on disk, in the journal";
                EXPECT_NE(log().find("go into the store at the next start"), std::string::npos)
                    << log();
                break;
            case Fault::DiskFillsUp: {
                ASSERT_TRUE(game.waitFor(won(5)));
                const auto unsaved = [](const json& l) {
                    return l.value("kind", "") == "prefs" && l.value("name", "") == "unsaved";
                };
                // The store gives back its log's space when it is short of room: the filler
                // takes that too, as another program filling the disk would.
                std::atomic<bool> filling{true};
                std::thread filler;
                if (full.mounted()) {
                    filler = std::thread([&] {
                        while (filling) {
                            full.fill();
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        }
                    });
                } else {
                    // Without a disk to fill, the running game's soft limit is set to 0 from
                    // outside. The game has ignored the limit's signal since its start, so its
                    // writes fail and it plays on.
                    const rlimit none{0, RLIM_INFINITY};
                    ASSERT_EQ(::prlimit(game.pid(), RLIMIT_FSIZE, &none, nullptr), 0);
                }
                // Kept in a variable and asserted after the join: an ASSERT here would return with
                // the filler still running, and destroying a joinable thread ends the program.
                const bool told = game.waitFor(unsaved);
                // The disk stays full a little longer, so that play goes on while writes are
                // failing and more progress has to be kept back.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                filling = false;
                if (filler.joinable()) filler.join();
                ASSERT_TRUE(told) << "the game says that progress is not being saved\n"
                                  << game.story();
                EXPECT_TRUE(game.waitFor([](const json& l) {
                    return l.value("name", "") == "toast" &&
                           l["data"].value("text", "").starts_with("Progress can't be saved");
                })) << "and the player sees it\n"
                    << game.story();
                // From here both full-disk cases go the same way: room is made, and what was kept
                // back must be written.
                [[fallthrough]];
            }
            case Fault::FullAtStart: {
                // Asked for the run that starts full, not for the one falling through: the game
                // must still read the old progress when it cannot write.
                if (c.fault == Fault::FullAtStart) {
                    ASSERT_TRUE(game.waitFor(
                        [](const json& l) { return l.value("name", "") == "onNewGame"; }));
                    // The first game started is the one that shows which level was loaded. The
                    // break leaves this loop, not the switch.
                    for (const json& l : game.trace())
                        if (l.value("name", "") == "onNewGame") {
                            EXPECT_EQ(l["data"].value("name", ""), "11") << "chain 5 is played";
                            break;
                        }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                full.free();
                if (!full.mounted()) {
                    // Raising the soft limit again works because the hard limit was left unlimited
                    // when the soft one was set to 0.
                    const rlimit any{RLIM_INFINITY, RLIM_INFINITY};
                    ASSERT_EQ(::prlimit(game.pid(), RLIMIT_FSIZE, &any, nullptr), 0);
                }
                EXPECT_TRUE(game.waitFor([](const json& l) {
                    return l.value("kind", "") == "prefs" && l.value("name", "") == "saved";
                })) << "once there is space, everything kept is written\n"
                    << game.story();
                // waitFor() also sees old lines, so the bar is the last level saved up to now:
                // with 8 saved, 9 or more is needed, which takes a new win after the disk has room
                // again.
                const int level = acknowledged(game.trace()).level;
                EXPECT_TRUE(game.waitFor(won(level)))
                    << "and play goes on saving (level " << level << ")";
                game.kill();
                break;
            }
        }
        // expectKept() has to write the journal into the store, which it could not do while the
        // rival holds the write lock.
        if (rival) rival->release();
        const Acknowledged a = acknowledged(game.trace());
        // The seeded level is 5, so this proves that wins were acknowledged. Without it, a trace
        // with no saved write would give zeros and expectKept() would have nothing to compare.
        EXPECT_GT(a.level, 5) << "the run won chains";
        expectKept(a);
        std::error_code ignored;
        // Empties the folder but keeps it, so that the next case starts without this one's store
        // or journals.
        for (const auto& e : fs::directory_iterator(disk)) fs::remove_all(e.path(), ignored);
    }
}

// velmora prefs ARGS on the store: status and standard error.
std::pair<int, std::string> prefsCommand(const std::vector<std::string>& args,
                                         const std::string& store, const fs::path& errFile) {
    // Each argument is put in single quotes for the shell and must not contain one itself.
    // Standard output is dropped, and the error file is overwritten on each call.
    std::string command = "'" + (fs::path(VELMORA_BINARY_DIR) / "velmora").string() + "' prefs";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " --prefs '" + store + "' >/dev/null 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream err(errFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(err), {})};
}

// Files named like journals that the game did not write, or that it cannot use as they are: the
// game and `velmora prefs` neither crash nor hang, apply what they can once, and `prefs reset`
// works. Each runs with at most 1024 handles, as a phone gives.
TEST_F(StoreFaults, JournalsFromOtherVersionsAndToolsNeitherStopNorHangTheGame) {
    using testutil::journalLine;
    // `coins` and `level` are the values expected after the journals are applied to the seeded 100
    // coins and level 5.
    struct Case {
        const char* name;
        std::function<void(const std::string& store)> leave;
        int coins, level;
    };
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    const Case cases[] = {
        {"a line whose values do not fit their kinds",
         [&](const std::string& s) {
             // Two lines add a word to a number and append a number to a text. They must be passed
             // over without stopping the third line: 100 + 5 = 105.
             write(s + ".pending-0000000000000001-1-1",
                   journalLine(R"({"c":[["add","con_key","x"]],"s":1})") +
                       journalLine(R"({"c":[["append","PlayedData",7]],"s":2})") +
                       journalLine(R"({"c":[["add","con_key",5]],"s":3})"));
         },
         105, 5},
        {"a later version's change",
         [&](const std::string& s) {
             // A change of unknown kind is skipped while the known ones after it still count: 100
             // + 1000 = 1100, and the level goes from 5 to 50. Had the doubling been applied,
             // there would be 1200 coins.
             write(s + ".pending-0000000000000001-1-1",
                   journalLine(R"({"c":[["multiply","con_key",2]],"s":1})") +
                       journalLine(R"({"c":[["add","con_key",1000]],"s":2})") +
                       journalLine(R"({"c":[["raise","level",50]],"s":3})"));
         },
         1100, 50},
        {"a journal under two names",
         [&](const std::string& s) {
             // Both files carry the same "j" and "s" values, so the second is a copy of the first
             // and must not count again: 150 coins, where applying both would give 200.
             const std::string text =
                 journalLine(R"({"c":[["add","con_key",50]],"j":"5e1f00d2c3b4a697","o":1,"s":1})");
             write(s + ".pending-0000000000000001-1-1", text);
             write(s + ".pending-0000000000000002-1-1", text);
         },
         150, 5},
        {"a FIFO named like a journal",
         [&](const std::string& s) {
             ::mkfifo((s + ".pending-0000000000000001-1-1").c_str(), 0644);
         },
         100, 5},
        {"1,100 journals left over",
         [&](const std::string& s) {
             // More files than the 1024 handles a run may have, so they cannot all be open at
             // once. Each adds one coin: 100 + 1100 = 1200. The number is padded to 16 digits,
             // which makes the names sort in the order of `i`.
             for (int i = 0; i < 1100; ++i)
                 write(fmt::format("{}.pending-{:016d}-1-1", s, i),
                       journalLine(R"({"c":[["add","con_key",1]],"s":1})"));
         },
         1200, 5},
    };
    const std::string velmora = (fs::path(VELMORA_BINARY_DIR) / "velmora").string();
    const auto run = [&](const std::string& args) {
        const std::string out = (dir / "out").string();
        // The handle limit is set in the shell that std::system starts and does not touch the test
        // itself. `timeout` ends a run that hangs, for example on the FIFO, and makes it a failure
        // with a status other than 0. Both outputs go into one file, so an exact comparison also
        // rules out any warning beside the value.
        const int status = std::system(("ulimit -n 1024; timeout 120 '" + velmora + "' " + args +
                                        " --prefs '" + store + "' >'" + out + "' 2>&1")
                                           .c_str());
        std::ifstream in(out);
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                         std::string(std::istreambuf_iterator<char>(in), {})};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: seed() opens the store, and opening it replays journals, so the files
        // are left only after it has closed.
        seed();
        c.leave(store);
        EXPECT_EQ(run("prefs list").first, 0);
        // The coins are asked for before the game runs and again after it. If a journal counted a
        // second time, the first case would give 110 instead of 105.
        EXPECT_EQ(run("prefs get con_key"), (std::pair{0, std::to_string(c.coins) + "\n"}));
        // Started without --autopilot, for 120 frames; the coins and the level are expected to be
        // just what the journals made them.
        const auto [status, out] =
            run("--headless --frames 120 --log '" + (dir / "game.log").string() + "'");
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(run("prefs get level"), (std::pair{0, std::to_string(c.level) + "\n"}));
        EXPECT_EQ(run("prefs get con_key"), (std::pair{0, std::to_string(c.coins) + "\n"}))
            << "applied once";
        // Regular files alone count here, so the FIFO may stay where it is.
        for (const auto& e : fs::directory_iterator(disk))
            EXPECT_FALSE(fs::is_regular_file(e.path()) &&
                         e.path().filename().string().find(".pending-") != std::string::npos)
                << "a journal is left: " << e.path();
        EXPECT_EQ(run("prefs reset").first, 0);
        // An empty list after the reset also shows that no leftover journal brings old values
        // back.
        EXPECT_EQ(run("prefs list"), (std::pair{0, std::string()}));
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(disk)) fs::remove_all(e.path(), ignored);
    }
}

TEST_F(StoreFaults, BesideARunningGamePrefsReadsButRefusesToChangeTheStore) {
    seed();
    Game game(autopilot(), dir / "stderr");
    // A win saved by the game proves that it is up and has the store before the commands try to
    // change it.
    ASSERT_TRUE(game.waitFor(won(6)));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "level", "1"}, {"delete", "level"}, {"reset"}}) {
        SCOPED_TRACE(args[0]);
        const auto [status, err] = prefsCommand(args, store, dir / "prefs-err");
        EXPECT_EQ(status, 1);
        // The message must name the reason as well as the result, so a refusal on other grounds,
        // such as a busy database, does not pass.
        EXPECT_NE(err.find("a game is running with the store"), std::string::npos) << err;
        EXPECT_NE(err.find("nothing was written"), std::string::npos) << err;
    }
    // Reading is allowed beside the game. The level is not compared, as play keeps changing it.
    EXPECT_EQ(prefsCommand({"get", "level"}, store, dir / "prefs-err").first, 0);
    EXPECT_EQ(prefsCommand({"list"}, store, dir / "prefs-err").first, 0);
    game.kill();
    // Checked before the command below sets the level to 1, which would put the store behind what
    // the trace promised.
    expectKept(acknowledged(game.trace()));
    // The killed game could not clean up after itself, so this also shows that nothing it left
    // behind blocks a change.
    EXPECT_EQ(prefsCommand({"set", "level", "1"}, store, dir / "prefs-err").first, 0)
        << "once the game is gone, the store can be changed";
}

TEST_F(StoreFaults, ASecondGameOnTheSameStoreIsRefusedAndTheFirstLosesNothing) {
    seed();
    Game first(autopilot(), dir / "first-stderr");
    // Makes sure that the first game has the store; otherwise the two could start in either order.
    ASSERT_TRUE(first.waitFor(won(5)));
    const fs::path secondLog = dir / "second.log";
    // A limit of 600 frames means that the wait below returns even if this game were let in; it
    // would then fail on the status instead of hanging.
    Game second({"--frames", "600", "--prefs", store, "--log", secondLog.string()},
                dir / "second-stderr");
    EXPECT_EQ(second.wait(), 1);
    // Read after the game has ended, when both files are complete. The reason has to be in the
    // error output and in the log.
    std::ifstream err(dir / "second-stderr"), logged(secondLog);
    const std::string errText(std::istreambuf_iterator<char>(err), {}),
        logText(std::istreambuf_iterator<char>(logged), {});
    EXPECT_NE(errText.find("already running with this store"), std::string::npos) << errText;
    EXPECT_NE(logText.find("already running with this store"), std::string::npos) << logText;
    // Asks for a level above the one already seen, so the first game must have saved more wins
    // before it is killed.
    EXPECT_TRUE(first.waitFor(won(7))) << "the first game plays on";
    first.kill();
    expectKept(acknowledged(first.trace()));
    // Another store is another game.
    Game other({"--frames", "60", "--prefs", (dir / "other.sqlite").string()},
               dir / "other-stderr");
    EXPECT_EQ(other.wait(), 0);
}

// Something in the lock file's place that cannot be locked: the game and every command that
// changes the store refuse to run without the lock and say why, and nothing is made where a link
// points.
TEST_F(StoreFaults, ALockThatCannotBeTakenRefusesTheGameAndChanges) {
    // `outside` is not below `disk`, so the cleanup after each case leaves it alone, and whatever
    // a link led to can still be looked at.
    const fs::path lock = store + ".lock", outside = dir / "outside";
    fs::create_directories(outside);
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
    };
    // The dangling link is there for its side effect: opening it with permission to create would
    // make the file it points to. The link to an existing file would instead show a change in that
    // file's content.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(lock); }, "is a folder"},
        {"a dangling symbolic link",
         [&] { fs::create_symlink(outside / "made-by-the-lock", lock); }, "is a symbolic link"},
        {"a symbolic link to a file",
         [&] {
             // The stream is a temporary that closes at the end of the statement, so "keep" is in
             // the file before the link is made.
             std::ofstream(outside / "other-file") << "keep";
             fs::create_symlink(outside / "other-file", lock);
         },
         "is a symbolic link"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts level 5 in the store before the lock path is blocked, so that the check for an
        // untouched store has a known value.
        seed();
        c.make();
        const fs::path logFile = dir / "game.log";
        Game game({"--frames", "60", "--prefs", store, "--log", logFile.string()}, dir / "stderr");
        // The frame limit makes a game that was wrongly let in end with another status, so this
        // line cannot hang on it.
        EXPECT_EQ(game.wait(), 1) << "no game without the lock";
        std::ifstream errIn(dir / "stderr"), logIn(logFile);
        const std::string err(std::istreambuf_iterator<char>(errIn), {}),
            logged(std::istreambuf_iterator<char>(logIn), {});
        // The person at the terminal and the reader of the log must both learn what failed and
        // which kind of object is in the way.
        for (const std::string& text : {err, logged}) {
            EXPECT_NE(text.find("cannot lock the store"), std::string::npos) << text;
            EXPECT_NE(text.find(c.why), std::string::npos) << text;
        }
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"set", "level", "1"}, {"reset"}}) {
            SCOPED_TRACE(args[0]);
            const auto [status, prefsErr] = prefsCommand(args, store, dir / "prefs-err");
            EXPECT_EQ(status, 1);
            EXPECT_NE(prefsErr.find("cannot lock the store"), std::string::npos) << prefsErr;
            EXPECT_NE(prefsErr.find(c.why), std::string::npos) << prefsErr;
            EXPECT_NE(prefsErr.find("nothing was written"), std::string::npos) << prefsErr;
        }
        // Neither the game nor the refused set to 1 or reset may have reached the store; the last
        // two would leave 1 or no level at all.
        EXPECT_EQ(engine::PreferenceStore(store).getInt("level"), 5) << "the store is untouched";
        EXPECT_FALSE(fs::exists(outside / "made-by-the-lock")) << "a link is never followed";
        // The file appears with the third case and stays for the fourth, so its content is checked
        // in both.
        if (fs::exists(outside / "other-file")) {
            std::ifstream in(outside / "other-file");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
        }
        std::error_code ignored;
        // Removes the object at the lock's path along with the store. For a symbolic link,
        // remove_all deletes the link and not its target.
        for (const auto& e : fs::directory_iterator(disk)) fs::remove_all(e.path(), ignored);
    }
    EXPECT_EQ(prefsCommand({"set", "level", "1"}, store, dir / "prefs-err").first, 0)
        << "once it is a lock file again, the store can be changed";
}
}  // namespace
