#include "engine/prefs/preferences.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// A file: URI names the path exactly, whatever characters it holds.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    return uri + "?immutable=1";
}

}  // namespace

std::string PreferenceStore::defaultPath() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "velmora" / "prefs.sqlite").string();
}

PreferenceStore::PreferenceStore(std::string path) : PreferenceStore(std::move(path), Options{}) {}

PreferenceStore::PreferenceStore(std::string path, Options options)
    : _path(std::move(path)), _options(options) {
    open();
    if (_db) sqlite3_busy_timeout(_db, 0);  // from here on a busy store never stalls the caller
    bool ok = false;
    if (_select)
        for (auto& e : readAll(ok)) _known.emplace(std::move(e.key), std::move(e.value));
}

void PreferenceStore::open() {
    const bool readOnly = _options.access == Access::ReadOnly;
    if (_path != ":memory:") {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(_path, ec))) {
            // SQLite would happily "open" a device such as /dev/null and put its journal beside it.
            if (!fs::is_regular_file(fs::status(_path, ec)))
                return useMemory("is not a regular file");
        } else if (readOnly) {
            return;  // nothing stored yet, and reading creates nothing
        } else if (const fs::path parent = fs::path(_path).parent_path(); !parent.empty()) {
            fs::create_directories(parent, ec);
        }
    }
    Probe probe = openFile(readOnly, false);
    // A folder that refuses the journal's files still lets a store without a pending log be read.
    std::error_code ec;
    if (probe == Probe::ReadOnly && !fs::exists(_path + "-wal", ec)) probe = openFile(true, true);
    if (probe == Probe::Damaged && !readOnly) {
        if (!setAside()) return;
        probe = openFile(false, false);
    }
    switch (probe) {
        case Probe::Ok:
            break;
        case Probe::Damaged:
            return useMemory("is not a database or is damaged");
        case Probe::Locked:
            return useMemory("is locked by another process");
        case Probe::ReadOnly:
        case Probe::Failed:
            return useMemory(
                fmt::format("cannot be opened ({})", _db ? sqlite3_errmsg(_db) : "out of memory"));
    }
    if (!prepareSchema())
        return useMemory(fmt::format("cannot be opened ({})", sqlite3_errmsg(_db)));
    if (_status == Status::ReadOnly && !readOnly) {
        _problem = "is read-only";
        Log::error(fmt::format(
            "preference store '{}' is read-only; playing from it, progress will not be saved",
            _path));
    }
}

PreferenceStore::Probe PreferenceStore::openFile(bool readOnly, bool immutable) {
    close();
    // Reading opens read-write without creating: it never writes, but as the last connection to
    // close it removes the -wal and -shm that SQLite needed, where a read-only one leaves them.
    const int flags = immutable  ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                      : readOnly ? SQLITE_OPEN_READWRITE
                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const std::string name = immutable ? fileUri(_path) : _path;
    if (sqlite3_open_v2(name.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        const int rc = _db ? sqlite3_extended_errcode(_db) : SQLITE_NOMEM;
        return (rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_PERM ? Probe::ReadOnly
                                                                            : Probe::Failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, _options.openWaitMs);
    // Reading the schema is the first access to the file: it tells a locked store from a damaged
    // one.
    const int rc =
        sqlite3_exec(_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    switch (rc & 0xff) {
        case SQLITE_OK:
            _status = immutable || readOnly || sqlite3_db_readonly(_db, "main") == 1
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

bool PreferenceStore::prepareSchema() {
    auto prepare = [this](const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v2(_db, sql, -1, st, nullptr) == SQLITE_OK;
    };
    if (_status == Status::Writable) {
        // WAL keeps every committed transaction across a process kill; NORMAL sync is enough for
        // that (only a power cut could lose the last writes) and keeps a write well under a
        // millisecond. A store that another connection is writing keeps its journal mode.
        sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                     nullptr);
        const int rc = sqlite3_exec(
            _db,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);",
            nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_READONLY)
            _status = Status::ReadOnly;
        else if (rc != SQLITE_OK)
            return false;
    }
    // A database without the table (read-only, never written by the game) reads as empty.
    prepare("SELECT ival, sval FROM prefs WHERE key = ?1;", &_select);
    if (_status != Status::Writable) return true;
    return _select &&
           prepare(
               "INSERT INTO prefs (key, ival, sval) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(key) DO UPDATE SET ival = ?2, sval = ?3;",
               &_upsert) &&
           prepare("DELETE FROM prefs WHERE key = ?1;", &_delete);
}

bool PreferenceStore::setAside() {
    close();
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(_path, ec))) {
        useMemory("is not a database and not a regular file to set aside");
        return false;
    }
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string aside = fmt::format("{}.damaged-{}", _path, stamp);
    fs::rename(_path, aside, ec);
    if (ec) {
        useMemory(fmt::format("is damaged and cannot be moved aside ({})", ec.message()));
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

void PreferenceStore::useMemory(const std::string& problem) {
    close();
    _status = Status::Memory;
    _problem = problem;
    if (_options.access == Access::ReadWrite)
        Log::error(fmt::format(
            "preference store '{}' {}; keeping preferences in memory, progress will not be saved",
            _path, problem));
}

void PreferenceStore::close() {
    for (sqlite3_stmt** st : {&_select, &_upsert, &_delete}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    sqlite3_close(_db);
    _db = nullptr;
}

PreferenceStore::~PreferenceStore() {
    if (!flush(_options.closeWaitMs) && _status == Status::Writable)
        Log::error(fmt::format("preference store '{}': {} write(s) could not be saved ({})", _path,
                               pendingWrites(), sqlite3_errstr(_lastWriteError)));
    close();
}

int PreferenceStore::clampedInt(const std::string& key, sqlite3_stmt* st, int column) const {
    long double wide =
        sqlite3_column_type(st, column) == SQLITE_INTEGER
            ? static_cast<long double>(sqlite3_column_int64(st, column))
            : std::trunc(static_cast<long double>(sqlite3_column_double(st, column)));
    const long double clamped = std::clamp<long double>(wide, INT_MIN, INT_MAX);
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
            out = std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(_select, 1)));
        } else {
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
    sqlite3_reset(_select);
    return out;
}

std::optional<PreferenceStore::Value> PreferenceStore::get(const std::string& key) const {
    if (const auto it = _pending.find(key); it != _pending.end()) return it->second;
    if (_pendingClear || !_select) return std::nullopt;
    return readRow(key);
}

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
    write(key, value);
}
void PreferenceStore::setString(const std::string& key, const std::string& value) {
    write(key, value);
}
void PreferenceStore::deleteKey(const std::string& key) {
    write(key, std::nullopt);
}

void PreferenceStore::deleteAll() {
    _pending.clear();
    _pendingClear = true;
    flush();
}

void PreferenceStore::write(const std::string& key, std::optional<Value> value) {
    _pending.insert_or_assign(key, std::move(value));
    flush();
}

int PreferenceStore::writeOne(const std::string& key, const std::optional<Value>& value) {
    sqlite3_stmt* st = value ? _upsert : _delete;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
        if (const int* i = std::get_if<int>(&*value)) {
            sqlite3_bind_int64(st, 2, *i);
            sqlite3_bind_null(st, 3);
        } else {
            const auto& s = std::get<std::string>(*value);
            sqlite3_bind_null(st, 2);
            sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PreferenceStore::writePending() {
    // The common case, one write and nothing kept: a single statement is its own transaction.
    if (!_pendingClear && _pending.size() == 1)
        return writeOne(_pending.begin()->first, _pending.begin()->second);
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (_pendingClear) rc = sqlite3_exec(_db, "DELETE FROM prefs;", nullptr, nullptr, nullptr);
    for (auto it = _pending.begin(); rc == SQLITE_OK && it != _pending.end(); ++it)
        rc = writeOne(it->first, it->second);
    if (rc == SQLITE_OK) rc = sqlite3_exec(_db, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return rc;
}

bool PreferenceStore::flush(int waitMs) {
    if (pendingWrites() == 0) return true;
    if (_status != Status::Writable) return false;
    if (waitMs > 0) sqlite3_busy_timeout(_db, waitMs);
    const int rc = writePending();
    if (waitMs > 0) sqlite3_busy_timeout(_db, 0);
    if (rc != SQLITE_OK) {
        if (rc != _lastWriteError) {
            if (isBusy(rc))
                Log::warning(fmt::format(
                    "preference store '{}' is busy; keeping {} write(s) until it is free", _path,
                    pendingWrites()));
            else
                Log::error(fmt::format(
                    "preference store '{}' refused a write ({}); keeping it and trying again",
                    _path, sqlite3_errmsg(_db)));
        }
        _lastWriteError = rc;
        return false;
    }
    if (_lastWriteError != 0)
        Log::info(
            fmt::format("preference store '{}' is free again; the kept writes are saved", _path));
    _lastWriteError = 0;
    if (_pendingClear) _known.clear();
    for (auto& [key, value] : _pending) {
        if (value)
            _known.insert_or_assign(key, std::move(*value));
        else
            _known.erase(key);
    }
    _pending.clear();
    _pendingClear = false;
    if (_written) _written();
    return true;
}

std::string PreferenceStore::writeError() const {
    if (_status != Status::Writable && pendingWrites() > 0) return "the store " + _problem;
    return _lastWriteError ? sqlite3_errstr(_lastWriteError) : "";
}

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
            const auto* t = sqlite3_column_text(st, type == SQLITE_NULL ? 2 : 1);
            out.push_back({key, std::string(t ? reinterpret_cast<const char*>(t) : "")});
        }
    }
    sqlite3_finalize(st);
    ok = rc == SQLITE_DONE;
    return out;
}

std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::map<std::string, Value> merged;
    if (!_pendingClear && _select) {
        bool ok = false;
        auto rows = readAll(ok);
        if (ok)
            for (auto& e : rows) merged.emplace(std::move(e.key), std::move(e.value));
        else
            merged = _known;
    }
    for (const auto& [key, value] : _pending) {
        if (value)
            merged.insert_or_assign(key, *value);
        else
            merged.erase(key);
    }
    std::vector<Entry> out;
    out.reserve(merged.size());
    for (auto& [key, value] : merged) out.push_back({key, std::move(value)});
    return out;
}

PreferenceStore& Prefs::store() {
    return Engine::current().prefs();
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
bool Prefs::has(const std::string& k) {
    return store().has(k);
}
void Prefs::deleteKey(const std::string& k) {
    store().deleteKey(k);
}
void Prefs::deleteAll() {
    store().deleteAll();
}

}  // namespace engine
