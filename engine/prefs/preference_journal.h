#pragma once
/// The side journal of a preference store: an append-only file next to it ("<store>.pending-..."),
/// one line per write that could not go into the store at once. A line is handed to the kernel
/// with a plain write() before the write counts as done, so a killed process loses none of them;
/// a line cut short (a power cut, a full disk) fails its checksum and ends the journal there. Each
/// journal is owned (flock) by the store that writes it while that store lives: a journal nobody
/// holds is left over from a process that ended, and the next store that opens replays it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// One change of a preference write. A write of several changes is all or nothing.
struct PreferenceChange {
    enum class Kind {
        Set,     // key = value
        Delete,  // the key is removed
        Clear,   // every key is removed
        Add,     // int key += value, held within the int range (a counter)
        Raise,   // int key = max(key, value): progress that never goes back
        Append,  // string key += value
    };
    Kind kind = Kind::Set;
    std::string key;
    std::variant<int, std::string> value;
};

/// A write: its number in its journal (or in the store's memory) and its changes.
struct PreferenceBatch {
    std::string source;  // the journal file's name that holds it; empty: in memory only
    std::uint64_t seq = 0;
    std::vector<PreferenceChange> changes;
};

class PreferenceJournal {
public:
    explicit PreferenceJournal(std::string storePath) : _storePath(std::move(storePath)) {}
    ~PreferenceJournal();
    PreferenceJournal(const PreferenceJournal&) = delete;
    PreferenceJournal& operator=(const PreferenceJournal&) = delete;

    /// Appends one batch (creating the file on first use). False, with errno's text in error(),
    /// when it did not reach the file; a partial line is cut off again.
    bool append(const PreferenceBatch& batch);
    /// The file's name (no folder); empty before the first append.
    const std::string& name() const { return _name; }
    bool open() const { return _fd >= 0; }
    /// Deletes the file: everything in it is in the store.
    void remove();
    const std::string& error() const { return _error; }
    int lastErrno() const { return _errno; }

    /// A journal found next to the store.
    struct Found {
        std::string name;
        int fd = -1;  // held (flock) when it was taken over; -1 when only read
        std::vector<PreferenceBatch> batches;
        bool damaged = false;  // a line that failed its checksum ended the reading
    };
    /// The journals next to the store, oldest first. `takeOver` holds each one that no live store
    /// holds (its fd stays locked until release()); the others, and all when not taking over, are
    /// only read.
    static std::vector<Found> find(const std::string& storePath, bool takeOver);
    /// Deletes a journal taken over (its batches are in the store) and lets it go.
    static void removeFound(const std::string& storePath, Found& found);
    static void release(Found& found);
    /// The folder and the prefix of the journals of a store.
    static std::string prefix(const std::string& storePath);

private:
    std::string _storePath;
    std::string _name;
    int _fd = -1;
    long long _size = 0;
    std::string _error;
    int _errno = 0;
};

}  // namespace engine
