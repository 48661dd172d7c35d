// Any text as a side journal left next to a store by an ended process (an older or newer version,
// a half-written file, another tool), replayed the way the game meets it: first by a game that
// finds the store busy (it plays from what the journal does to each key, and what it shows must be
// what the store later makes of it; its own writes go to a journal of its own), then read as
// `velmora prefs list` does, then replayed into the store by the next start. The store must stay
// sound (PRAGMA integrity_check), what the game acknowledged must be in it, no journal may be left
// to replay again, and a second start must change nothing. A first byte below 0x20 is a mode: bit 0
// puts a valid checksum before each line (so that the lines reach the decoder), bit 1 leaves a copy
// of the journal under a second name, which must be replayed once (when each line names its
// journal: a journal of the previous version has no identity, and its copy is another journal).
// Seeded with journals written by the game (fuzz/seeds/journal_replay).
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefs/preferences.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

std::string withChecksums(const std::string& text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool whole = end != std::string::npos;
        if (!whole) end = text.size();
        const std::string body = text.substr(pos, end - pos);
        std::uint32_t h = 2166136261u;
        for (const unsigned char c : body) h = (h ^ c) * 16777619u;
        out += fmt::format("{:08x} {}", h, body) + (whole ? "\n" : "");
        pos = end + 1;
    }
    return out;
}

bool everyLineNamesItsJournal(const std::string& text) {
    std::size_t pos = 0;
    for (std::size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
        if (end - pos < 9) return false;
        const auto body =
            nlohmann::json::parse(text.substr(pos + 9, end - pos - 9), nullptr, false);
        if (!body.is_object() || !body.contains("j") || !body["j"].is_string()) return false;
    }
    return true;
}

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string result = "no answer";
    sqlite3_exec(
        db, "PRAGMA integrity_check;",
        [](void* out, int, char** v, char**) {
            *static_cast<std::string*>(out) = v[0] ? v[0] : "";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

using Entries = std::vector<std::pair<std::string, PreferenceStore::Value>>;
Entries entries(const PreferenceStore& store) {
    Entries out;
    for (auto& e : store.entries()) out.emplace_back(e.key, e.value);
    return out;
}

// The journal replayed as the game meets it; the entries the store ends with.
Entries replay(const fs::path& dir, const std::string& journal, bool copy) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.sqlite").string();
    {
        PreferenceStore seed(path);
        seed.setInt("level", 5);
        seed.setInt("con_key", 100);
    }
    for (int n = 1; n <= (copy ? 2 : 1); ++n)
        std::ofstream(fmt::format("{}.pending-0000000000000001-{}-1", path, n), std::ios::binary)
            << journal;
    Entries shown;  // what the game played with while the store was busy
    {
        // Another program holds the store: the game plays from the journal and keeps its own.
        sqlite3* rival = nullptr;
        sqlite3_open(path.c_str(), &rival);
        require(sqlite3_exec(rival, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK);
        PreferenceStore::Options busy;
        busy.openWaitMs = 0;
        busy.closeWaitMs = 0;
        {
            PreferenceStore game(path, busy);
            shown = entries(game);
            (void)game.getInt("con_key");
            (void)game.getString("PlayedData");
            game.setInt("ack", 1);
            game.setInt("ack", 3);
            game.appendString("ack_record", "|won");
            require(game.getInt("ack") == 3);
            require(game.pendingWrites() >= 3);
            require(game.unsavedWrites() == 0);  // all in its journal
        }
        sqlite3_exec(rival, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(rival);
    }
    {
        PreferenceStore::Options reading;
        reading.access = PreferenceStore::Access::ReadOnly;
        PreferenceStore list(path, reading);
        require(list.getInt("ack") == 3);
        (void)entries(list);
    }
    Entries after;
    {
        PreferenceStore next(path);
        require(next.pendingWrites() == 0);
        require(next.getInt("ack") == 3);
        require(next.getString("ack_record").ends_with("|won"));
        after = entries(next);
    }
    require(integrity(path) == "ok");
    // What the game read of the journal while the store was busy is what the store made of it
    // (the game's own writes aside).
    const auto notOwn = [](Entries e) {
        std::erase_if(e, [](const auto& entry) { return entry.first.starts_with("ack"); });
        return e;
    };
    require(notOwn(shown) == notOwn(after));
    for (const auto& e : fs::directory_iterator(dir))
        require(e.path().filename().string().find(".pending-") == std::string::npos);
    require(entries(PreferenceStore(path)) == after);  // nothing is replayed twice
    return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory where the system has it: the store's syncs cost a disk nothing there.
    static const fs::path dir =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        fmt::format("velmora-fuzz-journal-{}", ::getpid());
    int mode = 0;
    if (size > 0 && data[0] < 0x20) {
        mode = data[0];
        ++data;
        --size;
    }
    std::string journal(reinterpret_cast<const char*>(data), size);
    if (mode & 1) journal = withChecksums(journal);
    const Entries once = replay(dir / "once", journal, false);
    if ((mode & 2) && everyLineNamesItsJournal(journal))
        require(replay(dir / "copied", journal, true) == once);
    return 0;
}
