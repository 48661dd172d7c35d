#pragma once
/// The side journal of a preference store: an append-only file next to it ("<store>.pending-..."),
/// one line per write that could not go into the store at once. A line is handed to the kernel
/// with a plain write() before the write counts as done, so a killed process loses none of them;
/// a line cut short (a power cut, a full disk) fails its checksum and ends the journal there. Each
/// journal is owned (flock) by the store that writes it while that store lives: a journal nobody
/// holds is left over from a process that ended, and the next store that opens replays it.
/// Every line carries the journal's identity and its place in the writers' order, so that a copy
/// under another name is known for the same journal and a clock set back reorders nothing.
/// Journals are outside input (older and newer versions, other tools): they are read a line at a
/// time from regular files only, and a line this version cannot use is skipped and kept aside.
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
    std::string source;  // the identity of the journal that holds it; empty: in memory only
    std::uint64_t seq = 0;
    std::vector<PreferenceChange> changes;
};

class PreferenceJournal {
public:
    explicit PreferenceJournal(std::string storePath);
    ~PreferenceJournal();
    PreferenceJournal(const PreferenceJournal&) = delete;
    PreferenceJournal& operator=(const PreferenceJournal&) = delete;

    /// Appends one batch (creating the file on first use). False, with errno's text in error(),
    /// when it did not reach the file; a partial line is cut off again.
    bool append(const PreferenceBatch& batch);
    /// The file's name (no folder); empty before the first append.
    const std::string& name() const { return _name; }
    /// Written into each line; the store records how far each identity went into it.
    const std::string& identity() const { return _identity; }
    /// The journal's place among the journals of the store: set above every one found.
    void setOrder(std::uint64_t order) { _order = order; }
    bool open() const { return _fd >= 0; }
    /// Deletes the file: everything in it is in the store.
    void remove();
    const std::string& error() const { return _error; }
    int lastErrno() const { return _errno; }

    /// A journal found next to the store.
    struct Listed {
        std::string name;
        std::uint64_t order = 0;  // 0: written by a version that kept no order (name order)
        // A small journal is read whole while it is listed, so that it is opened only once.
        std::optional<std::string> text;
    };
    struct Listing {
        std::vector<Listed> journals;  // in the writers' order
        std::uint64_t lastOrder = 0;
        std::size_t skipped = 0;  // named like a journal, but not a regular file one can read
        std::string firstSkipped;
    };
    /// The journals next to the store. Each is opened only long enough to read its first line
    /// (the whole of a small one). With `takeOver`, a journal held by a live store is left out.
    static Listing list(const std::string& storePath, bool takeOver);

    /// Reads one journal a line at a time: one handle, and never the whole file in memory.
    class Reader {
    public:
        enum class State { Open, Live, Gone, Failed };
        /// `takeOver` holds the file while it is read, and reports a journal held by a live store
        /// as Live (its owner writes it into the store).
        Reader(const std::string& storePath, const std::string& name, bool takeOver);
        /// Reads the journal from what the listing read of it when that was the whole of it.
        Reader(const std::string& storePath, Listed& listed, bool takeOver);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        State state() const { return _state; }
        const std::string& error() const { return _error; }

        enum class Line {
            Batch,    // `batch` is filled
            Skipped,  // whole and unbroken, but not a write this version can make: `why` says
            Damaged,  // failed its checksum (cut short or garbled): the journal ends here
            End,
        };
        Line next(PreferenceBatch& batch, std::string& raw, std::string& why);

    private:
        void openFile(const std::string& path, bool takeOver);
        bool nextLine(std::string& line);
        int _fd = -1;
        State _state = State::Failed;
        std::string _name, _error, _buffer;
        std::size_t _pos = 0;
        bool _eof = false;
    };

    /// Deletes a journal that is in the store.
    static void removeFile(const std::string& storePath, const std::string& name);
    /// Keeps the lines of a journal that this version skips in "<store>.skipped-...", for a
    /// later version that knows them (none of them went into the store): the journal is read
    /// again for them. False when not written.
    static bool keepAside(const std::string& storePath, const std::string& name);
    /// The folder and the prefix of the journals of a store.
    static std::string prefix(const std::string& storePath);

private:
    std::string _storePath;
    std::string _name;
    std::string _identity;
    std::uint64_t _order = 1;
    int _fd = -1;
    long long _size = 0;
    std::string _error;
    int _errno = 0;
};

}  // namespace engine
