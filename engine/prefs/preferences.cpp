/*
 * Serves preference reads and writes from an SQLite file, and falls back to a side journal and a
 * queue in memory when the file is busy, full, read-only or unusable. A write goes straight into
 * the database only when nothing is queued ahead of it; otherwise keep() journals and queues it,
 * and attempt() later applies the queue in order in one transaction. A read starts from the file's
 * value, or the last known one, then adds the folded effect of leftover journals and then the
 * queued writes. Progress marks go into prefs_journal in the same transaction as the writes they
 * cover, so a journal met twice is applied once. The state found while opening decides which of
 * these paths a store may use, and queued writes need a later write(), retry(), flush() or
 * finish() to move on.
 */
#include "engine/prefs/preferences.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/core/current_engine.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

using Kind = PreferenceChange::Kind;

// Extended result codes keep the primary code in their low byte, so the mask also catches the
// variants: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Retries of a busy store come soon (another connection's transaction is short); a full or
// failing disk is tried again less and less often, so that a frame never pays for it twice.
constexpr double kBusyFirstDelay = 0.05, kBusyMaxDelay = 2;
constexpr double kFailFirstDelay = 0.5, kFailMaxDelay = 8;

// A file: URI names the path exactly, whatever characters it holds.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        // The percent sign is escaped as well, or a path that really contains "%41" would be
        // opened as "A". A file named "a?b" becomes "a%3Fb"; unescaped, everything after the
        // question mark would be taken for URI parameters.
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    // Immutable makes SQLite skip locking and ignore the write-ahead log, so open() uses this name
    // only after checking that no log content is pending.
    return uri + "?immutable=1";
}

// Plays a batch on a plain map with the same rules as a single value, for _known and for
// entries(). Order counts: {Set a=1, Clear, Add b 2} on any map leaves only b=2, because the clear
// drops what came before it.
void applyTo(std::map<std::string, PreferenceStore::Value>& values, const PreferenceBatch& b) {
    for (const PreferenceChange& c : b.changes) {
        if (c.kind == Kind::Clear) {
            values.clear();
            continue;
        }
        std::optional<PreferenceStore::Value> v;
        if (const auto it = values.find(c.key); it != values.end()) v = it->second;
        applyTo(v, c);
        // No value after the change means the key is gone; the map holds no entry for a missing
        // key.
        if (v)
            values.insert_or_assign(c.key, std::move(*v));
        else
            values.erase(c.key);
    }
}

// Below this much free space the write-ahead log is kept short from the first write: its usual
// bound between checkpoints (1000 pages, some 4 MB) could take the last of the disk, and then the
// checkpoint that would give it back cannot grow the store's file. Twice that bound leaves the
// store its room to grow.
constexpr unsigned long long kShortOfSpaceBytes = 8ull << 20;

// True when an unprivileged process has less than the bound left: 1024 free blocks of 4096 bytes
// are 4 MiB, below the 8 MiB limit. When the file system cannot be asked the answer is false, so
// an unknown amount counts as enough.
bool littleSpaceLeft(const std::string& path) {
    if (path == ":memory:") return false;
    const fs::path folder = fs::path(path).parent_path();
    struct statvfs disk {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0) return false;
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kShortOfSpaceBytes;
}

// A full disk does not show only as SQLITE_FULL: it can surface as a general I/O error whose
// reason is in the system errno. A file size limit (EFBIG) and a used-up quota (EDQUOT) are
// treated the same way. The errno must belong to the failing call, which is why callers save it in
// _failErrno at once.
bool diskFull(int rc, int err) {
    return (rc & 0xff) == SQLITE_FULL || err == ENOSPC || err == EFBIG || err == EDQUOT;
}

}  // namespace

std::string PreferenceStore::defaultPath() {
    fs::path base;
    // An empty variable counts as unset; otherwise the base would be empty and the store would
    // land in a path relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "velmora" / "prefs.sqlite").string();
}

PreferenceStore::PreferenceStore(std::string path) : PreferenceStore(std::move(path), Options{}) {}

// Members are initialised in the order they are declared, so _path has to come before _journal,
// which is built from it; the parameter itself has been moved from by then.
PreferenceStore::PreferenceStore(std::string path, Options options)
    : _path(std::move(path)), _options(options), _journal(_path) {
    open(false);
    // A store that will stay in memory leaves leftover journals alone, since it could never put
    // them into the file. A read-only store still loads them, because it only shows their effect.
    if (_path != ":memory:" &&
        (_status != Status::Memory || _reopenable || _options.access == Access::ReadOnly))
        loadJournals();
    // Reached with work left when loadJournals() could not write the leftovers directly and folded
    // them instead: one more try, with the longer lock wait that is acceptable at start.
    if (_status == Status::Writable && (!_pending.empty() || !_adopted.empty()))
        flush(_options.openWaitMs);
}

// An injected clock takes precedence. The default is the steady clock, so setting the system time
// back or forward neither stalls nor rushes the retries.
double PreferenceStore::now() const {
    if (_clock) return _clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// For messages only. The journal has no name before its first append and after remove(), so a
// pattern such as "prefs.sqlite.pending-*" stands in for it then.
std::string PreferenceStore::journalPath() const {
    const fs::path folder = fs::path(_path).parent_path();
    return (folder / (_journal.name().empty() ? fs::path(_path).filename().string() + ".pending-*"
                                              : _journal.name()))
        .string();
}

// Goes from the most to the least capable way of using the file: writable, then read-only, then
// memory. It also serves reopen(), which passes quiet so that repeated failed tries do not fill
// the log. On return _status, _trouble, _problem and _reopenable describe the outcome together,
// except for a read-only store with no file, which returns early.
void PreferenceStore::open(bool quiet) {
    const bool readOnly = _options.access == Access::ReadOnly;
    _reopenable = false;
    if (_path != ":memory:") {
        std::error_code ec;
        // symlink_status() looks at the link itself, so a dangling link counts as present and the
        // status() check then refuses it, instead of SQLite creating a file at the link's target.
        if (fs::exists(fs::symlink_status(_path, ec))) {
            // SQLite would happily "open" a device such as /dev/null and put its journal beside it.
            if (!fs::is_regular_file(fs::status(_path, ec)))
                return useMemory("is not a regular file", false, quiet);
        } else if (readOnly) {
            return;  // nothing stored yet, and reading creates nothing
        } else if (const fs::path parent = fs::path(_path).parent_path(); !parent.empty()) {
            // The result is not checked here: if the folder is missing afterwards, openFile()
            // fails and reports the reason.
            fs::create_directories(parent, ec);
        }
    }
    Probe probe = openFile(readOnly ? OpenMode::Existing : OpenMode::Create);
    if (probe == Probe::Damaged && !readOnly) {
        // On false, setAside() has already switched to memory and set the problem text, so there
        // is nothing left to do here.
        if (!setAside()) return;
        probe = openFile(OpenMode::Create);
    }
    int failure = 0;
    std::string failureText;
    if (probe == Probe::ReadOnly || probe == Probe::Failed) {
        // The code and text are copied now because the fallback calls to openFile() close this
        // handle. A null handle means SQLite could not even allocate one.
        failure = _db ? sqlite3_extended_errcode(_db) : SQLITE_NOMEM;
        failureText = _db ? sqlite3_errmsg(_db) : "out of memory";
        _trouble = diskFull(failure, _db ? sqlite3_system_errno(_db) : 0) ? Trouble::Full
                                                                          : Trouble::Failed;
        // A full disk or a folder that refuses the log's files still lets the stored progress be
        // read: through the log's shared memory if it is there, else straight from the file when
        // no log is pending (a file opened as immutable does not see one; an empty one holds
        // nothing).
        std::error_code ec;
        probe = openFile(OpenMode::ReadOnly);
        // An error here, such as no log file existing, counts as no pending log. A log with
        // content rules out the immutable open, which would show the store without its latest
        // commits.
        const auto log = fs::file_size(_path + "-wal", ec);
        if (probe != Probe::Ok && (ec || log == 0)) probe = openFile(OpenMode::Immutable);
        // Other outcomes of the fallbacks, Locked included, are folded into Failed, so the message
        // names the first failure and not that of a fallback.
        if (probe != Probe::Ok) probe = Probe::Failed;
    }
    switch (probe) {
        case Probe::Ok:
            break;
        // Reached by a read-only store, which moves no files, or when the new file is found
        // damaged too. Waiting does not repair it, so the store is not marked reopenable.
        case Probe::Damaged:
            return useMemory("is not a database or is damaged", false, quiet);
        case Probe::Locked:
            // Set before useMemory(), which fills in Failed only when no cause is known yet. A
            // lock is expected to end, so a store opened for writing may try again.
            _trouble = Trouble::Busy;
            return useMemory("is locked by another process", !readOnly, quiet);
        case Probe::ReadOnly:
        case Probe::Failed:
            return useMemory(
                fmt::format("cannot be opened ({})",
                            failureText.empty() ? sqlite3_errstr(failure) : failureText),
                !readOnly, quiet);
    }
    // Must come before prepareSchema(), which hands _lowSpace to keepLogShort() for the new
    // connection.
    if (!_lowSpace && littleSpaceLeft(_path)) _lowSpace = true;
    // The message is formatted as an argument, before useMemory() closes the handle it is read
    // from.
    if (!prepareSchema())
        return useMemory(fmt::format("cannot be opened ({})", sqlite3_errmsg(_db)), !readOnly,
                         quiet);
    sqlite3_busy_timeout(_db, 0);  // from here on a busy store never stalls the caller
    bool ok = false;
    // Fills the copy that reads fall back on while another connection locks the file. Rows read
    // before an error are kept as well.
    for (auto& e : readAll(ok)) _known.insert_or_assign(std::move(e.key), std::move(e.value));
    // Opened for writing but only readable: reads come from the file, writes go to the journal,
    // and retry() may reopen the store later.
    if (_status == Status::ReadOnly && !readOnly) {
        _reopenable = true;
        if (_trouble == Trouble::None) _trouble = Trouble::Failed;
        // The three excluded codes mean that access is refused and are worded as read-only; so is
        // failure 0, when SQLite opened the file but only for reading. Another code keeps its
        // text: SQLITE_FULL gives "cannot be written (database or disk is full)".
        const int code = failure & 0xff;
        _problem =
            failure && code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_PERM
                ? fmt::format("cannot be written ({})", failureText)
                : "is read-only";
        if (!quiet)
            Log::error(
                fmt::format("preference store '{}' {}; playing from it, progress is kept "
                            "beside it until it can be written",
                            _path, _problem));
    } else if (_status == Status::Writable) {
        _trouble = Trouble::None;
    }
}

// Both settings belong to the connection and not to the file, so prepareSchema() applies them
// again on each new handle that can write.
void PreferenceStore::keepLogShort(bool shortOfSpace) {
    if (!_db) return;
    // Short of space: checkpointed every few writes and cut back to nothing each time. Else
    // growing and cutting the file at each checkpoint would cost the writes a fifth of their time.
    sqlite3_exec(
        _db, shortOfSpace ? "PRAGMA journal_size_limit=0;" : "PRAGMA journal_size_limit=5000000;",
        nullptr, nullptr, nullptr);
    // The threshold is in log pages and is checked as a commit ends: with 4, a commit that leaves
    // the log at four pages or more triggers a checkpoint.
    sqlite3_wal_autocheckpoint(_db, shortOfSpace ? 4 : 1000);
}

// Sets _status only when it returns Ok. After a failure the handle stays open so that open() can
// read its error; the next openFile(), useMemory() or closeDb() releases it.
PreferenceStore::Probe PreferenceStore::openFile(OpenMode mode) {
    closeDb();
    // Reading opens read-write without creating: it never writes, but as the last connection to
    // close it removes the -wal and -shm that SQLite needed, where a read-only one leaves them.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (mode == OpenMode::Existing) flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::ReadOnly) flags = SQLITE_OPEN_READONLY;
    if (mode == OpenMode::Immutable) flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    const std::string name = mode == OpenMode::Immutable ? fileUri(_path) : _path;
    // SQLite usually hands out a handle even when opening fails. It carries the error and still
    // has to be closed.
    if (sqlite3_open_v2(name.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        const int rc = _db ? sqlite3_extended_errcode(_db) : SQLITE_NOMEM;
        return (rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_PERM ? Probe::ReadOnly
                                                                            : Probe::Failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    // This wait covers only the opening steps; open() sets it to zero once the schema is ready.
    sqlite3_busy_timeout(_db, _options.openWaitMs);
    // Reading the schema is the first access to the file: it tells a locked store from a damaged
    // one.
    const int rc =
        sqlite3_exec(_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    switch (rc & 0xff) {
        case SQLITE_OK:
            // Existing mode has a read-write handle but still counts as ReadOnly, which is what
            // keeps a store asked only to read from writing. The sqlite3_db_readonly() test
            // catches a file that SQLite quietly opened read-only because writing to it was
            // refused.
            _status = mode == OpenMode::ReadOnly || mode == OpenMode::Immutable ||
                              mode == OpenMode::Existing || sqlite3_db_readonly(_db, "main") == 1
                          ? Status::ReadOnly
                          : Status::Writable;
            return Probe::Ok;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Probe::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Probe::Locked;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return Probe::ReadOnly;
        default:
            return Probe::Failed;
    }
}

// Creates the tables and prepares the statements the current status allows: all six when writable,
// only _select when read-only. False sends open() to memory, whose closeDb() releases whatever was
// prepared before the failure.
bool PreferenceStore::prepareSchema() {
    auto prepare = [this](const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v2(_db, sql, -1, st, nullptr) == SQLITE_OK;
    };
    if (_status == Status::Writable) {
        // WAL keeps every committed transaction across a process kill; NORMAL sync is enough for
        // that (only a power cut could lose the last writes) and keeps a write well under a
        // millisecond. A store that another connection is writing keeps its journal mode. The
        // log is cut back after a checkpoint to what it needs between two (1000 pages) instead of
        // keeping whatever it once grew to; once the disk was found full, it is kept short.
        sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                     nullptr);
        keepLogShort(_lowSpace);
        // prefs_journal: how far each side journal has gone into the store, written in the same
        // transaction, so that a journal whose deletion a crash prevented is not replayed twice.
        const int rc = sqlite3_exec(
            _db,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
            "CREATE TABLE IF NOT EXISTS prefs_journal (name TEXT PRIMARY KEY, seq INTEGER NOT "
            "NULL);",
            nullptr, nullptr, nullptr);
        // Some read-only cases show only at the first real write. The store is then downgraded and
        // stays readable instead of being given up.
        if ((rc & 0xff) == SQLITE_READONLY)
            _status = Status::ReadOnly;
        else if (rc != SQLITE_OK)
            return false;
    }
    // A database without the table (read-only, never written by the game) reads as empty.
    prepare("SELECT ival, sval FROM prefs WHERE key = ?1;", &_select);
    // True even when _select could not be prepared because the table is missing; fileValue() sees
    // the null statement and uses _known, which is then normally empty.
    if (_status != Status::Writable) return true;
    // A stored number the game did not write counts as the nearest int, as reading does.
    constexpr const char* stored =
        "(CASE WHEN typeof(ival) IN ('integer', 'real') THEN "
        "max(-2147483648, min(2147483647, CAST(ival AS INTEGER))) END)";
    // SQL adds in 64 bits, so the sum is clamped before it can wrap: 2147483640 plus 10 is stored
    // as 2147483647. A string under the key makes the CASE yield NULL and counts as 0. The result
    // must match applyTo() on a value, or a queued change would read differently once written.
    const std::string add = fmt::format(
        "INSERT INTO prefs (key, ival, sval) VALUES (?1, ?2, NULL) ON CONFLICT(key) DO UPDATE "
        "SET ival = max(-2147483648, min(2147483647, coalesce({}, 0) + ?2)), sval = NULL;",
        stored);
    // With 5 stored, raising to 3 keeps 5. With a string or nothing usable stored, coalesce falls
    // back to the new value itself, so the result is 3.
    const std::string raise = fmt::format(
        "INSERT INTO prefs (key, ival, sval) VALUES (?1, ?2, NULL) ON CONFLICT(key) DO UPDATE "
        "SET ival = max(?2, coalesce({}, ?2)), sval = NULL;",
        stored);
    // The chain stops at the first statement that fails. Appending to a number starts from an
    // empty string: ival 7 with "x" appended gives "x", not "7x", just as applyTo() does in
    // memory.
    return _select &&
           prepare(
               "INSERT INTO prefs (key, ival, sval) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(key) DO UPDATE SET ival = ?2, sval = ?3;",
               &_set) &&
           prepare("DELETE FROM prefs WHERE key = ?1;", &_delete) && prepare(add.c_str(), &_add) &&
           prepare(raise.c_str(), &_raise) &&
           prepare(
               "INSERT INTO prefs (key, ival, sval) VALUES (?1, NULL, ?2) ON CONFLICT(key) DO "
               "UPDATE SET sval = (CASE WHEN ival IS NULL THEN coalesce(sval, '') WHEN "
               "typeof(ival) = 'text' THEN ival ELSE '' END) || ?2, ival = NULL;",
               &_append);
}

// Moves a damaged store out of the way so that an empty one can be created under its name. The
// database is closed first, so that no handle of this store still uses the files while they are
// renamed.
bool PreferenceStore::setAside() {
    closeDb();
    std::error_code ec;
    // A symbolic link is refused: a rename would move the link and leave the damaged file where it
    // is.
    if (!fs::is_regular_file(fs::symlink_status(_path, ec))) {
        useMemory("is not a database and not a regular file to set aside", false, false);
        return false;
    }
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string aside = fmt::format("{}.damaged-{}", _path, stamp);
    fs::rename(_path, aside, ec);
    if (ec) {
        useMemory(fmt::format("is damaged and cannot be moved aside ({})", ec.message()), false,
                  false);
        return false;
    }
    // Its journal files go with it: they belong to the damaged file, never to the new store.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (fs::exists(_path + suffix, ignored))
            fs::rename(_path + suffix, aside + suffix, ignored);
    }
    Log::error(
        fmt::format("preference store '{}' is damaged; moved aside to '{}', starting with defaults",
                    _path, aside));
    return true;
}

// The reopenable flag decides two later things: whether keep() may write to the journal, and
// whether flush() and retry() try the file again. Without it the kept writes live only as long as
// the process.
void PreferenceStore::useMemory(const std::string& problem, bool reopenable, bool quiet) {
    closeDb();
    _status = Status::Memory;
    _problem = problem;
    _reopenable = reopenable;
    // Keeps a more exact cause, Busy or Full, that open() found earlier.
    if (_trouble == Trouble::None) _trouble = Trouble::Failed;
    if (_options.access == Access::ReadWrite && !quiet)
        Log::error(fmt::format(
            "preference store '{}' {}; {}", _path, problem,
            reopenable ? "playing from memory, progress is kept beside it until the store can be "
                         "used"
                       : "keeping preferences in memory, progress will not be saved"));
}

// Statements are finalized first because sqlite3_close() refuses a connection that still has some.
// Both calls accept null, so closing twice is harmless, and the null _select makes later reads use
// _known.
void PreferenceStore::closeDb() {
    for (sqlite3_stmt** st : {&_select, &_set, &_delete, &_add, &_raise, &_append}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    sqlite3_close(_db);
    _db = nullptr;
}

// What a replay tells the log: a line for each of the first few journals, then counts, so that
// thousands of leftovers make a handful of lines.
struct PreferenceStore::Replayed {
    static constexpr int kNamed = 5;
    std::vector<std::pair<bool, std::string>> lines;  // warning?, text
    int named = 0;
    // The first two count journals beyond the named ones and the writes in them; skipped counts
    // files that could not be read as journals, not skipped lines.
    std::size_t more = 0, moreWrites = 0, skipped = 0;
    std::string firstSkipped;
};

// Tries to put leftover journals straight into the store, and otherwise folds them into a per-key
// effect that get() adds to the file's values until attempt() can store them.
void PreferenceStore::loadJournals() {
    // A store that writes takes over the journals of processes that ended; one that only reads
    // shows every journal, a live game's included.
    const bool takeOver = _options.access == Access::ReadWrite;
    auto listing = PreferenceJournal::list(_path, takeOver);
    // Puts this store's own journal after the ones found: a last order of 7 gives 8. At the
    // largest 64-bit value the sum wraps to 0, and max() keeps the old value instead.
    _journal.setOrder(std::max(listing.lastOrder, listing.lastOrder + 1));
    Replayed told;
    bool done = false;
    if (takeOver && _status == Status::Writable && !listing.journals.empty()) {
        // Straight into the store: a journal is streamed, never held whole.
        sqlite3_busy_timeout(_db, _options.openWaitMs);
        done = readJournals(listing.journals, true, told);
        sqlite3_busy_timeout(_db, 0);
    }
    if (!done) {
        // A failed first pass was rolled back, so its report is dropped to avoid counting journals
        // twice. Small journals gave their listed text to the first Reader and are opened by name
        // this time.
        told = Replayed();
        readJournals(listing.journals, false, told);
    }
    told.skipped += listing.skipped;
    if (told.firstSkipped.empty()) told.firstSkipped = listing.firstSkipped;
    for (const auto& [warning, text] : told.lines) (warning ? Log::warning : Log::info)(text);
    if (told.more > 0)
        Log::info(
            fmt::format("preference store '{}': replaying {} more journal(s) left by "
                        "processes that ended ({} write(s))",
                        _path, told.more, told.moreWrites));
    if (told.skipped > 0)
        Log::warning(
            fmt::format("preference store '{}': {} file(s) named like its journals "
                        "were skipped (the first, {})",
                        _path, told.skipped, told.firstSkipped));
}

// With intoStore the changes are made in one transaction; without it they are only folded into
// _leftoverKeys. False means nothing was stored and _adopted is untouched, so the caller can run
// the other mode.
bool PreferenceStore::readJournals(std::vector<PreferenceJournal::Listed>& journals, bool intoStore,
                                   Replayed& told) {
    const bool takeOver = _options.access == Access::ReadWrite;
    // IMMEDIATE takes the write lock at once, so a busy store is noticed before a journal is read.
    if (intoStore && exec("BEGIN IMMEDIATE;") != SQLITE_OK) return false;
    int rc = SQLITE_OK;
    Marks marks;
    std::vector<Adopted> adopted;
    PreferenceBatch batch;
    std::string raw, why;
    for (auto& listed : journals) {
        PreferenceJournal::Reader reader(_path, listed, takeOver);
        using State = PreferenceJournal::Reader::State;
        if (reader.state() == State::Live || reader.state() == State::Gone) continue;
        if (reader.state() != State::Open) {
            if (told.skipped++ == 0)
                told.firstSkipped = fmt::format("'{}': {}", listed.name, reader.error());
            continue;
        }
        Adopted journal{listed.name, false, intoStore};
        std::size_t writes = 0, skipped = 0;
        std::string firstWhy;
        bool damaged = false;
        for (bool more = true; more && rc == SQLITE_OK;) {
            switch (reader.next(batch, raw, why)) {
                case PreferenceJournal::Reader::Line::Batch:
                    // Counted before the duplicate check, so the logged number also includes
                    // writes the store already had.
                    ++writes;
                    // This break leaves the switch and not the loop: reading goes on with the next
                    // line.
                    if (!fresh(marks, batch)) break;
                    if (!intoStore) {
                        // Only what the write does to each key is held: the file is read
                        // again to write it.
                        ++_leftoverWrites;
                        for (const Change& c : batch.changes) {
                            if (c.kind == Kind::Clear) {
                                // Changes folded before a clear can no longer matter. The flag
                                // remembers that the file's own values are hidden too.
                                _leftoverKeys.clear();
                                _leftoverClear = true;
                            } else {
                                _leftoverKeys[c.key].apply(c);
                            }
                        }
                        break;
                    }
                    for (const Change& c : batch.changes)
                        if (rc == SQLITE_OK) rc = applyChange(c);
                    break;
                case PreferenceJournal::Reader::Line::Skipped:
                    if (skipped++ == 0) firstWhy = why;
                    break;
                case PreferenceJournal::Reader::Line::Damaged:
                    damaged = true;
                    // Lines before the damaged one have passed their checksum and stay applied.
                    more = false;
                    break;
                case PreferenceJournal::Reader::Line::End:
                    more = false;
                    break;
            }
        }
        if (rc != SQLITE_OK) break;
        journal.skipped = skipped > 0;
        const bool named = told.named++ < Replayed::kNamed;
        if (damaged && named)
            told.lines.emplace_back(
                true, fmt::format("preference journal '{}' ends in a damaged line; replaying "
                                  "what comes before it",
                                  listed.name));
        if (skipped > 0 && named)
            told.lines.emplace_back(
                true, fmt::format("preference journal '{}': {} line(s) skipped, the first "
                                  "because {}; {}",
                                  listed.name, skipped, firstWhy,
                                  takeOver ? "they are kept aside for a later version"
                                           : "the rest is read"));
        // A read-only store adopts nothing, so it will not delete a journal that may still have a
        // live owner.
        if (!takeOver) continue;
        if (named)
            told.lines.emplace_back(
                false, fmt::format("preference store '{}': replaying the journal '{}' left by a "
                                   "process that ended ({} write(s))",
                                   _path, listed.name, writes));
        else
            ++told.more, told.moreWrites += writes;
        adopted.push_back(std::move(journal));
    }
    if (intoStore) {
        // The marks go in before COMMIT, so a crash leaves either both the writes and their marks
        // or neither. Marks committed apart could lose writes or repeat additions.
        if (rc == SQLITE_OK) rc = recordMarks(marks);
        if (rc == SQLITE_OK) rc = exec("COMMIT;");
        if (rc != SQLITE_OK) {
            sqlite3_exec(_db, "ROLLBACK;", nullptr, nullptr, nullptr);
            return false;
        }
        bool ok = false;
        // The replay changed the rows, so the last known values are read again.
        for (auto& e : readAll(ok)) _known.insert_or_assign(std::move(e.key), std::move(e.value));
    }
    // Only journals that were actually read are listed; an unreadable one stays on disk untouched.
    _adopted = std::move(adopted);
    if (intoStore) attempt();  // nothing pending: deletes the journals, keeping skipped lines
    return true;
}

// Must run right after the batch is pushed. It stores positions instead of pointers, because the
// vector may move its elements as it grows.
void PreferenceStore::indexPending(std::size_t batch) {
    const auto& changes = _pending[batch].changes;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        if (c.kind == Kind::Clear) {
            // Earlier changes are dropped from the index but stay in _pending, since they are
            // still written in order.
            _pendingKeys.clear();
            _pendingClear = true;
            continue;
        }
        PendingKey& k = _pendingKeys[c.key];
        k.at.emplace_back(batch, i);
        // Extends a cached value by just this change, so a key read and appended to in turn does
        // not replay its whole queue each time.
        if (k.cached) applyTo(k.value, c);
    }
}

// The three go together: the index holds positions into _pending and would point at nothing once
// the queue is emptied.
void PreferenceStore::clearPending() {
    _pending.clear();
    _pendingKeys.clear();
    _pendingClear = false;
}

// Tells whether a write still has to be made, and advances its journal's mark if so. With 5 as the
// stored mark, number 5 is refused, 6 accepted, and a second 6 refused. Writes held only in memory
// have no source and cannot be met twice.
bool PreferenceStore::fresh(Marks& marks, const PreferenceBatch& b) const {
    if (b.source.empty()) return true;
    auto [it, added] = marks.try_emplace(b.source, 0, 0);
    // The first value keeps what the table said and the second moves ahead; the table is asked
    // once for each identity in a transaction.
    if (added) it->second.first = it->second.second = doneSeq(b.source);
    // A writer numbers its writes in order: one at or below what its journal already made is a
    // copy of one made (a journal under two names, or a line repeated).
    if (b.seq <= it->second.second) return false;
    it->second.second = b.seq;
    return true;
}

// Runs inside the caller's transaction. The trim goes by rowid: with 1500 as the highest, rows up
// to 500 go and 501 to 1500 stay. On an empty table max() is NULL and nothing is deleted.
int PreferenceStore::recordMarks(const Marks& marks) {
    if (marks.empty()) return SQLITE_OK;
    // The newest thousand identities are kept: a copy of a journal found later is still known,
    // and the table stays small. Trimmed before this transaction's own are written.
    int rc = exec(
        "DELETE FROM prefs_journal WHERE rowid <= (SELECT max(rowid) FROM prefs_journal) - 1000;");
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(_db,
                                "INSERT OR REPLACE INTO prefs_journal (name, seq) VALUES (?1, ?2);",
                                -1, &st, nullptr);
    for (auto it = marks.begin(); rc == SQLITE_OK && it != marks.end(); ++it) {
        // An identity with nothing made now or before needs no row. One that was already complete
        // is written again: REPLACE gives it a new rowid, which keeps it among the newest.
        if (it->second.second == it->second.first && it->second.first == 0) continue;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, it->first.data(), static_cast<int>(it->first.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(it->second.second));
        rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(_db);
        if (rc != SQLITE_OK) _failErrno = sqlite3_system_errno(_db);
    }
    sqlite3_finalize(st);
    return rc;
}

// Zero means nothing from this journal is known to be stored, and is also the answer without a
// database or table. A negative stored number is read as 0, because the cast would otherwise turn
// it into a huge mark that refuses all later writes.
std::uint64_t PreferenceStore::doneSeq(const std::string& source) const {
    if (!_db || source.empty()) return 0;
    sqlite3_stmt* st = nullptr;
    std::uint64_t done = 0;
    if (sqlite3_prepare_v2(_db, "SELECT seq FROM prefs_journal WHERE name = ?1;", -1, &st,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, source.data(), static_cast<int>(source.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            done =
                static_cast<std::uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(st, 0)));
    }
    sqlite3_finalize(st);
    return done;
}

// Starts over with open() and expects to be called only while the store is not writable. The
// queue, the folds and the journal are left as they are, so the caller still has to run attempt().
bool PreferenceStore::reopen() {
    closeDb();
    // Saved because open() resets the cause on success, and recovered() needs it to word its
    // message and decide on a checkpoint.
    const Trouble before = _trouble;
    const std::string problem = _problem;
    _problem.clear();
    open(true);
    if (_status != Status::Writable) return false;
    Log::info(fmt::format("preference store '{}' can be written again (it {})", _path, problem));
    _trouble = before;  // attempt() reports the recovery with the count of kept writes
    return true;
}

PreferenceStore::~PreferenceStore() {
    finish();
}

// Makes the last attempt and reports what is left: an error for writes held only in memory, a
// warning for those the journals keep. The destructor calls it too, so a second call just repeats
// the verdict.
bool PreferenceStore::finish() {
    if (_finished) return unsavedWrites() == 0;
    if (!idle()) flush(_options.closeWaitMs);
    _finished = true;
    const std::size_t lost = unsavedWrites();
    if (lost > 0 && _options.access == Access::ReadWrite && _options.journal)
        Log::error(
            fmt::format("preference store '{}': {} write(s) could not be saved anywhere ({})",
                        _path, lost, writeError()));
    else if (!idle() && _options.journal && _options.access == Access::ReadWrite)
        Log::warning(
            fmt::format("preference store '{}': {} write(s) are kept in '{}'; they go "
                        "into the store at the next start",
                        _path, pendingWrites(), journalPath()));
    closeDb();
    // Only the list is dropped; journals not stored yet remain on disk for the next start.
    _adopted.clear();
    return lost == 0;
}

// keep() gives a batch a source only once the journal has taken it, so an empty source marks a
// write that would be lost with the process.
std::size_t PreferenceStore::unsavedWrites() const {
    return static_cast<std::size_t>(
        std::count_if(_pending.begin(), _pending.end(),
                      [](const PreferenceBatch& b) { return b.source.empty(); }));
}

// Turns a stored number into an int: 3000000000 reads as 2147483647 and 2.9 as 2. Clamping comes
// before the final cast, which would be undefined for a value out of range. The row itself is not
// changed.
int PreferenceStore::clampedInt(const std::string& key, sqlite3_stmt* st, int column) const {
    long double wide =
        sqlite3_column_type(st, column) == SQLITE_INTEGER
            ? static_cast<long double>(sqlite3_column_int64(st, column))
            : std::trunc(static_cast<long double>(sqlite3_column_double(st, column)));
    const long double clamped = std::clamp<long double>(wide, INT_MIN, INT_MAX);
    // The set remembers warned keys, so a value read every frame is reported once.
    if ((clamped != wide || sqlite3_column_type(st, column) != SQLITE_INTEGER) &&
        _warned.insert(key).second)
        Log::warning(fmt::format("preference '{}' holds {}, which is not an int; it reads as {}",
                                 key,
                                 reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                                 static_cast<int>(clamped)));
    return static_cast<int>(clamped);
}

std::optional<PreferenceStore::Value> PreferenceStore::readRow(const std::string& key) const {
    sqlite3_reset(_select);
    sqlite3_bind_text(_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> out;
    const int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) {
        const int type = sqlite3_column_type(_select, 0);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            out = clampedInt(key, _select, 0);
        } else if (type != SQLITE_NULL) {
            out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(_select, 0)));
        } else if (const auto* text = sqlite3_column_text(_select, 1)) {
            // The text is fetched before its byte count, so the count fits the text just returned;
            // using it keeps zero bytes inside the string.
            out = std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(_select, 1)));
        } else {
            // Both columns are NULL but the row exists: the key counts as present and holds an
            // empty string.
            out = std::string();
        }
    } else if (isBusy(rc)) {
        // Another connection holds the whole file: the values last seen stand in.
        if (!std::exchange(_toldLocked, true))
            Log::warning(
                fmt::format("preference store '{}' is locked by another connection; reading the "
                            "last known values",
                            _path));
        if (const auto it = _known.find(key); it != _known.end()) out = it->second;
    }
    // Ends the read. A statement left on its row would keep a read transaction open and hold back
    // checkpoints and other connections.
    sqlite3_reset(_select);
    return out;
}

std::optional<PreferenceStore::Value> PreferenceStore::fileValue(const std::string& key) const {
    if (_select) return readRow(key);
    // Not read from the file (locked since the start, or gone): the values last known.
    if (const auto it = _known.find(key); it != _known.end()) return it->second;
    return std::nullopt;
}

// Applies the layers from oldest to newest: the file, the journals left by earlier processes, then
// this process's own queue. Swapping them would let an old leftover override a newer write.
std::optional<PreferenceStore::Value> PreferenceStore::get(const std::string& key) const {
    std::optional<Value> base = fileValue(key);
    if (_leftoverClear) base.reset();
    if (const auto f = _leftoverKeys.find(key); f != _leftoverKeys.end()) base = f->second.on(base);
    if (_pendingClear) base.reset();
    const auto it = _pendingKeys.find(key);
    if (it == _pendingKeys.end()) return base;
    const PendingKey& k = it->second;
    // The cached result holds only for the base it was built on. With 5 in the file and a queued
    // add of 2 it is 7; if another connection changes the file to 10, the queue is replayed and
    // gives 12.
    if (!k.cached || k.base != base) {
        k.value = base;
        for (const auto& [b, c] : k.at) applyTo(k.value, _pending[b].changes[c]);
        k.base = std::move(base);
        k.cached = true;
    }
    return k.value;
}

// A value of the other type is not converted: a key that holds the string "5" gives the default
// here.
int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    const auto v = get(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

std::string PreferenceStore::getString(const std::string& key,
                                       const std::string& defaultValue) const {
    const auto v = get(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

bool PreferenceStore::has(const std::string& key) const {
    return get(key).has_value();
}

void PreferenceStore::setInt(const std::string& key, int value) {
    write({{Kind::Set, key, value}});
}
void PreferenceStore::setString(const std::string& key, const std::string& value) {
    write({{Kind::Set, key, value}});
}
// Sent as a change and not as a computed total, so the addition is made on whatever the store
// holds when the write finally lands.
void PreferenceStore::addInt(const std::string& key, int delta) {
    write({{Kind::Add, key, delta}});
}
void PreferenceStore::raiseInt(const std::string& key, int value) {
    write({{Kind::Raise, key, value}});
}
void PreferenceStore::appendString(const std::string& key, const std::string& piece) {
    write({{Kind::Append, key, piece}});
}
// The whole list becomes one batch, so it takes effect completely or not at all. An empty list
// uses up no write number.
void PreferenceStore::update(std::vector<Change> changes) {
    if (!changes.empty()) write(std::move(changes));
}
// The 0 only fills the field; a delete ignores the value.
void PreferenceStore::deleteKey(const std::string& key) {
    write({{Kind::Delete, key, 0}});
}
void PreferenceStore::deleteAll() {
    write({{Kind::Clear, "", 0}});
}

// Does not report failure to the caller: what the store refuses is handed to keep().
void PreferenceStore::write(std::vector<Change> changes) {
    // Each write gets a higher number whichever way it goes; fresh() relies on numbers growing
    // within a journal.
    PreferenceBatch batch{"", ++_seq, std::move(changes)};
    // While older writes are queued, a new one must queue as well; writing it directly would let
    // the older ones land on top of it later.
    const bool free = _status == Status::Writable && idle();
    if (free && !_lowSpace && littleSpaceLeft(_path)) {
        _lowSpace = true;
        keepLogShort(true);
    }
    if (free) {
        // One statement is a transaction of its own, so a single change skips the cost of BEGIN
        // and COMMIT. Several changes need applyBatches() to stay all or nothing.
        auto direct = [&] {
            return batch.changes.size() == 1 ? applyChange(batch.changes.front())
                                             : applyBatches({batch});
        };
        _failErrno = 0;
        int rc = direct();
        if (rc != SQLITE_OK && diskFull(rc, _failErrno)) {
            // The store's own log may be what filled the disk: emptying it can make the room.
            sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            // Repeating is safe from double effects because a failed statement or transaction left
            // nothing behind.
            rc = direct();
        }
        if (rc == SQLITE_OK) {
            applyTo(_known, batch);
            _lastWriteError = 0;
            traceWrite(batch, "store");
            if (_written) _written();
            return;
        }
        failed(rc);
    }
    keep(std::move(batch));
    // When the direct write has just failed, failed() has set the next retry time and nothing more
    // is tried now. When the write joined an existing queue, the whole queue is tried once that
    // time has come.
    if (_status == Status::Writable && !free && now() >= _retryAt) attempt();
}

// Queues a write after trying to journal it. Even when the journal refuses it, the write stays in
// memory, visible to reads and due for the next attempt.
void PreferenceStore::keep(PreferenceBatch batch) {
    if (_status != Status::Writable && _trouble == Trouble::None) _trouble = Trouble::Failed;
    const bool journaled =
        _options.journal && (_status != Status::Memory || _reopenable) && _journal.append(batch);
    // Marks the batch as saved on disk, and lets fresh() recognise it if the journal file is
    // replayed as well.
    if (journaled) batch.source = _journal.identity();
    traceWrite(batch, journaled ? "journal" : "memory");
    _pending.push_back(std::move(batch));
    indexPending(_pending.size() - 1);
    // The alarm is raised once, until recovered() resets the flag; otherwise each write on a full
    // disk would log it again.
    if (journaled || _toldUnsaved || !_options.journal) return;
    _toldUnsaved = true;
    const std::string why =
        _trouble == Trouble::Full     ? "the disk is full"
        : _status != Status::Writable ? fmt::format("the preference store {}", _problem)
        : _trouble == Trouble::Busy
            ? "the preference store is busy"
            : fmt::format("the preference store refused a write ({})", writeError());
    const std::string journal = _status == Status::Memory && !_reopenable
                                    ? std::string()
                                    : fmt::format(" and its journal '{}' cannot be written ({})",
                                                  journalPath(), _journal.error());
    Log::error(
        fmt::format("progress is not being saved: {}{} ('{}'); it is kept in memory and "
                    "written once the store can be written",
                    why, journal, _path));
    Trace::emit("prefs", "unsaved", {{"path", _path}, {"why", why}});
    if (_unsaved) _unsaved(_trouble == Trouble::None ? Trouble::Failed : _trouble);
}

// Classifies the error, schedules the next try and logs only when the kind of trouble changes, so
// a long outage makes one message.
void PreferenceStore::failed(int rc) {
    _lastWriteError = rc;
    const Trouble was = _trouble;
    _trouble = isBusy(rc)                 ? Trouble::Busy
               : diskFull(rc, _failErrno) ? Trouble::Full
                                          : Trouble::Failed;
    if (_trouble == Trouble::Full && !_lowSpace) {
        _lowSpace = true;
        keepLogShort(true);
    }
    const bool busy = _trouble == Trouble::Busy;
    // Repeated Busy errors wait 0.05, 0.1, 0.2 seconds and so on up to 2. A change of kind starts
    // over: going from Busy to Full waits 0.5 first, then doubles up to 8.
    _delay = _trouble != was || _delay == 0
                 ? (busy ? kBusyFirstDelay : kFailFirstDelay)
                 : std::min(_delay * 2, busy ? kBusyMaxDelay : kFailMaxDelay);
    _retryAt = now() + _delay;
    if (_trouble == was) return;
    const std::string where =
        _options.journal
            ? fmt::format("; keeping progress in '{}' until it can be written", journalPath())
            : std::string();
    if (busy)
        Log::warning(
            fmt::format("preference store '{}' is busy (another connection is writing "
                        "it){}",
                        _path, where));
    else if (_trouble == Trouble::Full)
        Log::error(fmt::format("preference store '{}' cannot be written: the disk is full{}", _path,
                               where));
    else
        Log::error(fmt::format("preference store '{}' refused a write ({}){}", _path,
                               _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc), where));
}

// Writes leftovers and queue in one transaction and cleans up only after it is committed. False
// leaves the queue and journals as they were, with the next try scheduled by failed().
bool PreferenceStore::attempt() {
    if (_status != Status::Writable) return idle();
    const bool leftovers =
        std::any_of(_adopted.begin(), _adopted.end(), [](const Adopted& a) { return !a.stored; });
    if (_pending.empty() && !leftovers) {
        // Journals whose writes were all in the store already: only their files are left.
        forgetAdopted();
        return true;
    }
    int rc = applyBatches(_pending, leftovers);
    if (rc != SQLITE_OK && diskFull(rc, _failErrno)) {
        // A write-ahead log that filled the disk gives its space back once checkpointed.
        sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        // The first try was rolled back as a whole, so the second starts from the same state.
        rc = applyBatches(_pending, leftovers);
    }
    if (rc != SQLITE_OK) {
        failed(rc);
        return false;
    }
    // Taken before the queue is emptied, for the message in recovered().
    const std::size_t saved = pendingWrites();
    if (leftovers) {
        // The leftovers' effect is known from the file alone now.
        bool ok = false;
        for (auto& e : readAll(ok)) _known.insert_or_assign(std::move(e.key), std::move(e.value));
        _leftoverKeys.clear();
        _leftoverClear = false;
        _leftoverWrites = 0;
    } else {
        // The queue's effect can be worked out in memory, which saves reading the whole table
        // again.
        for (const PreferenceBatch& b : _pending) applyTo(_known, b);
    }
    clearPending();
    // Files are deleted only after the commit. If the process dies in between, the marks stop the
    // next start from applying them a second time.
    _journal.remove();
    forgetAdopted();
    recovered(saved);
    if (_written) _written();
    return true;
}

// Streams the adopted journals from disk again, since only their folds were held in memory. It
// runs inside the transaction of applyBatches() and before the queue, because these writes are
// older; the shared marks filter out duplicates.
int PreferenceStore::storeLeftovers(Marks& marks) {
    int rc = SQLITE_OK;
    PreferenceBatch batch;
    std::string raw, why;
    using Line = PreferenceJournal::Reader::Line;
    for (Adopted& a : _adopted) {
        if (a.stored) continue;
        PreferenceJournal::Reader reader(_path, a.name, true);
        using State = PreferenceJournal::Reader::State;
        // Gone: another store wrote it meanwhile (its marks say so). Held or unreadable now: its
        // file stays for the next start.
        a.read = reader.state() == State::Open || reader.state() == State::Gone;
        for (Line line = reader.next(batch, raw, why);
             rc == SQLITE_OK && (line == Line::Batch || line == Line::Skipped);
             line = reader.next(batch, raw, why)) {
            // Skipped lines are passed over here; forgetAdopted() saves them aside before the
            // journal is deleted.
            if (line != Line::Batch || !fresh(marks, batch)) continue;
            for (const Change& c : batch.changes)
                if (rc == SQLITE_OK) rc = applyChange(c);
        }
        if (rc != SQLITE_OK) break;
    }
    return rc;
}

void PreferenceStore::forgetAdopted() {
    for (const Adopted& a : _adopted) {
        // Neither stored nor readable at this attempt: the file may hold writes that exist nowhere
        // else, so it stays.
        if (!a.stored && !a.read) continue;
        // Lines this version could not make stay for a later one; the journal goes.
        if (a.skipped && !PreferenceJournal::keepAside(_path, a.name)) {
            Log::error(
                fmt::format("preference journal '{}' keeps lines this version skipped, "
                            "and they cannot be kept aside; it is left in place",
                            a.name));
            continue;
        }
        PreferenceJournal::removeFile(_path, a.name);
    }
    _adopted.clear();
}

void PreferenceStore::recovered(std::size_t saved) {
    // Read before the reset below clears _trouble.
    const bool wasFull = _trouble == Trouble::Full || _trouble == Trouble::Failed || _lowSpace;
    if (_trouble != Trouble::None || _toldUnsaved)
        Log::info(fmt::format("preference store '{}' is written again; {} kept write(s) saved",
                              _path, saved));
    else
        Log::info(fmt::format("preference store '{}': {} kept write(s) saved", _path, saved));
    Trace::emit("prefs", "saved", {{"path", _path}, {"writes", saved}});
    // Give back the space the log took while it could not be checkpointed.
    if (wasFull)
        sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Back to a clean slate: the next failure is announced again and starts with its shortest
    // delay.
    _trouble = Trouble::None;
    _lastWriteError = 0;
    _toldUnsaved = false;
    _delay = 0;
    _retryAt = 0;
}

// Needs an open transaction when it is one change of several, and a value that fits its kind: an
// int for Add and Raise, a string for Append. decode() checks this for journal lines.
int PreferenceStore::applyChange(const Change& c) {
    if (c.kind == Kind::Clear) return exec("DELETE FROM prefs;");
    sqlite3_stmt* st = c.kind == Kind::Set      ? _set
                       : c.kind == Kind::Delete ? _delete
                       : c.kind == Kind::Add    ? _add
                       : c.kind == Kind::Raise  ? _raise
                                                : _append;
    // A statement must be reset before it can be bound again.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_TRANSIENT);
    const int* i = std::get_if<int>(&c.value);
    const std::string* s = std::get_if<std::string>(&c.value);
    if (c.kind == Kind::Set) {
        if (i) {
            sqlite3_bind_int64(st, 2, *i);
            // Bindings survive a reset, so the unused column is set to NULL explicitly; otherwise
            // the string of an earlier write would be stored beside the int.
            sqlite3_bind_null(st, 3);
        } else {
            sqlite3_bind_null(st, 2);
            sqlite3_bind_text(st, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        }
    } else if (c.kind == Kind::Append) {
        sqlite3_bind_text(st, 2, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else if (c.kind != Kind::Delete) {
        sqlite3_bind_int64(st, 2, *i);
    }
    const int rc = sqlite3_step(st);
    // Read before the reset and any other call on the connection can replace it.
    if (rc != SQLITE_DONE) _failErrno = sqlite3_system_errno(_db);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PreferenceStore::exec(const char* sql) {
    const int rc = sqlite3_exec(_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) _failErrno = sqlite3_system_errno(_db);
    return rc;
}

// Applies everything or nothing: the first error skips the remaining steps and ends in the
// rollback. The order is leftovers, batches, marks, commit.
int PreferenceStore::applyBatches(const std::vector<PreferenceBatch>& batches, bool leftovers) {
    _failErrno = 0;
    int rc = exec("BEGIN IMMEDIATE;");
    if (rc != SQLITE_OK) return rc;
    // A journal's writes already in the store (its deletion was cut short, or a copy of it was
    // replayed) are not made twice.
    Marks marks;
    if (leftovers) rc = storeLeftovers(marks);
    for (const PreferenceBatch& b : batches) {
        if (rc != SQLITE_OK) break;
        if (!fresh(marks, b)) continue;
        for (const Change& c : b.changes)
            if (rc == SQLITE_OK) rc = applyChange(c);
    }
    if (rc == SQLITE_OK) rc = recordMarks(marks);
    if (rc == SQLITE_OK) rc = exec("COMMIT;");
    // Needed after a failed COMMIT too, which can leave the transaction open and make the next
    // BEGIN fail. If SQLite has already rolled back, this only returns an error that is ignored.
    if (rc != SQLITE_OK) sqlite3_exec(_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return rc;
}

// Tries at once without regard to the retry time, and reopens the store if that is possible. A
// positive waitMs lets SQLite wait for another connection's lock, which stalls the caller; it is
// set back to zero afterwards.
bool PreferenceStore::flush(int waitMs) {
    if (idle() && _adopted.empty()) return true;
    if (_status != Status::Writable && !(_reopenable && reopen())) return false;
    if (waitMs > 0) sqlite3_busy_timeout(_db, waitMs);
    attempt();
    if (waitMs > 0 && _db) sqlite3_busy_timeout(_db, 0);
    return idle();
}

// Meant to be called often: it returns at once while nothing is queued or the next try is not due.
void PreferenceStore::retry() {
    if (idle() || _finished || now() < _retryAt) return;
    if (_status != Status::Writable) {
        if (_reopenable && reopen()) {
            attempt();
            return;
        }
        // No write failed here, so failed() did not set the delay. From 0 it becomes 0.5, then 1,
        // 2, 4 and 8 seconds, where it stays.
        _delay = std::min(std::max(_delay * 2, kFailFirstDelay), kFailMaxDelay);
        _retryAt = now() + _delay;
        return;
    }
    attempt();
}

std::string PreferenceStore::writeError() const {
    if (_status != Status::Writable && !idle()) return "the store " + _problem;
    return _lastWriteError ? sqlite3_errstr(_lastWriteError) : "";
}

// Reports what get() returns for each changed key and not the operand of the change; a clear names
// no key and adds nothing.
void PreferenceStore::traceWrite(const PreferenceBatch& batch, const char* where) const {
    if (!Trace::enabled() || _path == ":memory:") return;
    nlohmann::json values = nlohmann::json::object();
    for (const Change& c : batch.changes) {
        if (c.kind == Kind::Clear) continue;
        const auto v = get(c.key);
        if (!v)
            values[c.key] = nullptr;
        else if (const int* i = std::get_if<int>(&*v))
            values[c.key] = *i;
        else
            values[c.key] = std::get<std::string>(*v);
    }
    Trace::emit("prefs", "write", {{"to", where}, {"values", values}});
}

// Returns the rows read so far even on an error; ok is true only when the last row was reached,
// and callers that need a complete picture must check it.
std::vector<PreferenceStore::Entry> PreferenceStore::readAll(bool& ok) const {
    std::vector<Entry> out;
    ok = false;
    sqlite3_stmt* st = nullptr;
    if (!_db || sqlite3_prepare_v2(_db, "SELECT key, ival, sval FROM prefs ORDER BY key;", -1, &st,
                                   nullptr) != SQLITE_OK)
        return out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = sqlite3_column_text(st, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "");
        const int type = sqlite3_column_type(st, 1);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            out.push_back({key, clampedInt(key, st, 1)});
        } else {
            // A NULL in ival means the string is in sval; any other type reaching this point is
            // text or bytes stored in ival itself.
            const auto* t = sqlite3_column_text(st, type == SQLITE_NULL ? 2 : 1);
            out.push_back({key, std::string(t ? reinterpret_cast<const char*>(t) : "")});
        }
    }
    sqlite3_finalize(st);
    ok = rc == SQLITE_DONE;
    return out;
}

// Builds for all keys what get() builds for one, with the same order of layers. The map also sorts
// the result by key.
std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::map<std::string, Value> merged;
    bool ok = false;
    auto rows = readAll(ok);
    if (ok)
        for (auto& e : rows) merged.emplace(std::move(e.key), std::move(e.value));
    else
        merged = _known;
    if (_leftoverClear) merged.clear();
    for (const auto& [key, fold] : _leftoverKeys) {
        std::optional<Value> v;
        if (const auto it = merged.find(key); it != merged.end()) v = it->second;
        // The fold is evaluated on the old value before the assignment; an empty result means the
        // journals deleted the key.
        if ((v = fold.on(v)))
            merged.insert_or_assign(key, std::move(*v));
        else
            merged.erase(key);
    }
    for (const PreferenceBatch& b : _pending) applyTo(merged, b);
    std::vector<Entry> out;
    out.reserve(merged.size());
    for (auto& [key, value] : merged) out.push_back({key, std::move(value)});
    return out;
}

// Asked for on each call instead of being stored, so the static functions below follow whichever
// store CurrentEngine returns at that moment.
PreferenceStore& Prefs::store() {
    return CurrentEngine::prefs();
}
int Prefs::getInt(const std::string& k, int d) {
    return store().getInt(k, d);
}
std::string Prefs::getString(const std::string& k, const std::string& d) {
    return store().getString(k, d);
}
void Prefs::setInt(const std::string& k, int v) {
    store().setInt(k, v);
}
void Prefs::setString(const std::string& k, const std::string& v) {
    store().setString(k, v);
}
void Prefs::addInt(const std::string& k, int d) {
    store().addInt(k, d);
}
void Prefs::raiseInt(const std::string& k, int v) {
    store().raiseInt(k, v);
}
void Prefs::appendString(const std::string& k, const std::string& p) {
    store().appendString(k, p);
}
void Prefs::update(std::vector<PreferenceStore::Change> changes) {
    store().update(std::move(changes));
}
bool Prefs::has(const std::string& k) {
    return store().has(k);
}
void Prefs::deleteKey(const std::string& k) {
    store().deleteKey(k);
}
// Goes through the same queue as other writes: changes made before it lose their effect, and later
// ones start from an empty store.
void Prefs::deleteAll() {
    store().deleteAll();
}

}  // namespace engine
