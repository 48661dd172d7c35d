#include "engine/prefs/preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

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

PreferenceStore::PreferenceStore(std::string path) : _path(std::move(path)) {
    if (_path != ":memory:") {
        std::error_code ec;
        const fs::path parent = fs::path(_path).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
    }
    if (openAt()) return;
    // Damaged or unreadable: set it aside and start again with an empty store.
    std::error_code existsError;
    if (_path != ":memory:" && fs::exists(_path, existsError)) {
        const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
        const std::string aside = fmt::format("{}.damaged-{}", _path, stamp);
        std::error_code ec;
        fs::rename(_path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(_path + suffix, ec);
        Log::error(fmt::format("preference store '{}' is damaged; moved aside to '{}', starting with defaults",
                               _path, aside));
        if (openAt()) return;
    }
    Log::error(fmt::format("preference store '{}' cannot be opened; using a store in memory", _path));
    _path = ":memory:";
    openAt();
}

bool PreferenceStore::openAt() {
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    if (sqlite3_open(_path.c_str(), &_db) != SQLITE_OK) {
        sqlite3_close(_db);
        _db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(_db, 2000);
    // WAL keeps every committed transaction across a process kill; NORMAL sync is enough for that
    // (only a power cut could lose the last writes) and keeps a write well under a millisecond.
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);";
    char* err = nullptr;
    const bool ok = sqlite3_exec(_db, setup, nullptr, nullptr, &err) == SQLITE_OK &&
                    sqlite3_exec(_db, "SELECT count(*) FROM prefs;", nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_prepare_v2(_db, "SELECT ival, sval FROM prefs WHERE key = ?1;", -1, &_select,
                                       nullptr) == SQLITE_OK &&
                    sqlite3_prepare_v2(_db,
                                       "INSERT INTO prefs (key, ival, sval) VALUES (?1, ?2, ?3) "
                                       "ON CONFLICT(key) DO UPDATE SET ival = ?2, sval = ?3;",
                                       -1, &_upsert, nullptr) == SQLITE_OK;
    sqlite3_free(err);
    if (!ok) {
        sqlite3_finalize(_select);
        sqlite3_finalize(_upsert);
        _select = _upsert = nullptr;
        sqlite3_close(_db);
        _db = nullptr;
    }
    return ok;
}

PreferenceStore::~PreferenceStore() {
    sqlite3_finalize(_select);
    sqlite3_finalize(_upsert);
    sqlite3_close(_db);
}

std::optional<PreferenceStore::Value> PreferenceStore::get(const std::string& key) const {
    if (!_select) return std::nullopt;
    sqlite3_reset(_select);
    sqlite3_bind_text(_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> out;
    if (sqlite3_step(_select) == SQLITE_ROW) {
        if (sqlite3_column_type(_select, 0) != SQLITE_NULL)
            out = static_cast<int>(sqlite3_column_int64(_select, 0));
        else if (const auto* text = sqlite3_column_text(_select, 1))
            out = std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(_select, 1)));
        else
            out = std::string();
    }
    sqlite3_reset(_select);
    return out;
}

int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    const auto v = get(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    const auto v = get(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

bool PreferenceStore::has(const std::string& key) const { return get(key).has_value(); }

void PreferenceStore::setValue(const std::string& key, const Value& value) {
    if (!_upsert) return;
    sqlite3_reset(_upsert);
    sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int64(_upsert, 2, *i);
        sqlite3_bind_null(_upsert, 3);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_null(_upsert, 2);
        sqlite3_bind_text(_upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    const bool stored = sqlite3_step(_upsert) == SQLITE_DONE;
    if (!stored) Log::error(fmt::format("preference '{}' not stored: {}", key, sqlite3_errmsg(_db)));
    sqlite3_reset(_upsert);
    if (stored && _written) _written();
}

void PreferenceStore::setInt(const std::string& key, int value) { setValue(key, value); }
void PreferenceStore::setString(const std::string& key, const std::string& value) { setValue(key, value); }

void PreferenceStore::deleteKey(const std::string& key) {
    if (!_db) return;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(_db, "DELETE FROM prefs WHERE key = ?1;", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    if (done && _written) _written();
}

void PreferenceStore::deleteAll() {
    if (_db && sqlite3_exec(_db, "DELETE FROM prefs;", nullptr, nullptr, nullptr) == SQLITE_OK && _written)
        _written();
}

std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::vector<Entry> out;
    if (!_db) return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(_db, "SELECT key, ival, sval FROM prefs ORDER BY key;", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (sqlite3_column_type(st, 1) != SQLITE_NULL)
            out.push_back({key, static_cast<int>(sqlite3_column_int64(st, 1))});
        else {
            const auto* t = sqlite3_column_text(st, 2);
            out.push_back({key, std::string(t ? reinterpret_cast<const char*>(t) : "")});
        }
    }
    sqlite3_finalize(st);
    return out;
}

PreferenceStore& Prefs::store() { return Engine::current().prefs(); }
int Prefs::getInt(const std::string& k, int d) { return store().getInt(k, d); }
std::string Prefs::getString(const std::string& k, const std::string& d) { return store().getString(k, d); }
void Prefs::setInt(const std::string& k, int v) { store().setInt(k, v); }
void Prefs::setString(const std::string& k, const std::string& v) { store().setString(k, v); }
bool Prefs::has(const std::string& k) { return store().has(k); }
void Prefs::deleteKey(const std::string& k) { store().deleteKey(k); }
void Prefs::deleteAll() { store().deleteAll(); }

}  // namespace engine
