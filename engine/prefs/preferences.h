#pragma once
/// The key-value preference store for integers and strings, kept in SQLite (write-ahead log).
/// Every set is its own transaction: once it returns, the value survives the process being
/// killed. A damaged or unreadable store file is moved aside (".damaged-<time>") with a log line
/// and the store starts empty. Main thread only.
#include <functional>
#include <optional>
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

    /// Opens (creating) the store at path; ":memory:" keeps it in memory.
    explicit PreferenceStore(std::string path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The stored int, or the default when missing or stored as a string.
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

    const std::string& path() const { return _path; }
    /// Called after every write that reached the file (set, delete, delete all); the web port
    /// copies the store to the browser's storage there.
    void setWriteListener(std::function<void()> listener) { _written = std::move(listener); }
    /// Default location: $XDG_DATA_HOME/velmora/prefs.sqlite (or ~/.local/share/...).
    static std::string defaultPath();

private:
    bool openAt();
    void setValue(const std::string& key, const Value& value);
    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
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
