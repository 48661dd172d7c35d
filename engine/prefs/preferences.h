#pragma once
/// The key-value preference store for integers and strings, kept in SQLite (write-ahead log).
/// A write that goes through at once is its own transaction: once it returns, the value survives
/// the process being killed. A write never waits for a store that another connection holds: it
/// is kept in memory (reads see it at once) and written at the next write, at `flush`, or when the
/// store is destroyed. Only a regular file that SQLite reports as not a database or corrupt is
/// moved aside (".damaged-<time>"); anything else that cannot be used (a directory or device, a
/// store locked by another process, a folder that refuses the rename) is left untouched and the
/// values live in memory, with a log line saying that progress will not be saved. A store that
/// can be read but not written is read. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    using Value = std::variant<int, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };
    enum class Access {
        ReadWrite,  // creates the store, converts it to the write-ahead log, sets a damaged one
                    // aside
        ReadOnly,   // never creates, changes or moves anything on disk
    };
    enum class Status {
        Writable,  // read from and written to the file (or a requested ":memory:" store)
        ReadOnly,  // read from the file; writes stay in memory and are not saved
        Memory,    // the file is not used; values live in memory only
    };
    struct Options {
        Access access = Access::ReadWrite;
        /// How long opening waits for a store that another connection has locked.
        int openWaitMs = 2000;
        /// How long destruction waits to write what was kept while the store was busy.
        int closeWaitMs = 2000;
    };

    /// Opens (creating) the store at path; ":memory:" keeps it in memory.
    explicit PreferenceStore(std::string path);
    PreferenceStore(std::string path, Options options);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The stored int, or the default when missing or stored as a string. A stored number beyond
    /// the int range reads as the nearest int; a real number is cut to its whole part first.
    int getInt(const std::string& key, int defaultValue = 0) const;
    /// The stored string, or the default when missing or stored as an int.
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    std::optional<Value> get(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    std::vector<Entry> entries() const;

    /// Writes what is kept in memory, waiting up to waitMs for a busy store. True once nothing is
    /// left unwritten (always false while the store is not Writable and holds writes).
    bool flush(int waitMs = 0);
    /// Writes (and deletions) not yet in the file.
    std::size_t pendingWrites() const { return _pending.size() + (_pendingClear ? 1 : 0); }
    /// Why the last write did not go through ("database is locked"); empty after a good one.
    std::string writeError() const;

    Status status() const { return _status; }
    /// Why the file is not used or not written ("is locked by another process"); empty when it is
    /// Writable, or when a read-only store found no file.
    const std::string& problem() const { return _problem; }
    const std::string& path() const { return _path; }
    /// Called after every write that reached the file (set, delete, delete all, kept writes); the
    /// web port copies the store to the browser's storage there.
    void setWriteListener(std::function<void()> listener) { _written = std::move(listener); }
    /// Default location: $XDG_DATA_HOME/velmora/prefs.sqlite (or ~/.local/share/...).
    static std::string defaultPath();

private:
    enum class Probe { Ok, Damaged, Locked, ReadOnly, Failed };
    void open();
    Probe openFile(bool readOnly, bool immutable);
    bool prepareSchema();
    bool setAside();
    void useMemory(const std::string& problem);
    void close();
    void write(const std::string& key, std::optional<Value> value);
    int writeOne(const std::string& key, const std::optional<Value>& value);
    int writePending();
    std::optional<Value> readRow(const std::string& key) const;
    std::vector<Entry> readAll(bool& ok) const;
    int clampedInt(const std::string& key, sqlite3_stmt* st, int column) const;

    std::string _path;
    Options _options;
    Status _status = Status::Memory;
    std::string _problem;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    // Writes not yet in the file, by key (nullopt deletes); _pendingClear empties the file first.
    std::map<std::string, std::optional<Value>> _pending;
    bool _pendingClear = false;
    // Last values read from or written to the file: served while another connection locks reads.
    mutable std::map<std::string, Value> _known;
    mutable std::set<std::string> _warned;
    mutable bool _toldLocked = false;
    int _lastWriteError = 0;
    std::function<void()> _written;
};

/// Static view of the current engine's store, as game code reads it.
class Prefs {
public:
    static int getInt(const std::string& key, int defaultValue = 0);
    static std::string getString(const std::string& key, const std::string& defaultValue = "");
    static void setInt(const std::string& key, int value);
    static void setString(const std::string& key, const std::string& value);
    static bool has(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    static PreferenceStore& store();
};

}  // namespace engine
