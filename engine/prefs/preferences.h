#pragma once
/// The key-value preference store for integers and strings, kept in SQLite (write-ahead log).
/// Once a write returns, it is on disk and survives the process being killed: in the store when
/// it is free (each write is its own transaction), else in the store's side journal
/// (PreferenceJournal), replayed into the store in order as soon as it can be written (later in
/// this run, or at the next open). Only when neither takes it is a write held in memory; the log
/// and the trace then say that progress is not being saved. A write never waits: retries of kept
/// writes back off and run at the end of a frame. Counters, progress that only grows and
/// appended records are changes applied inside the writing transaction, so two writers never
/// undo each other. Only a regular file that SQLite reports as not a database or corrupt is moved
/// aside (".damaged-<time>"); a directory or device is never used. A store that is locked, cannot
/// be opened or is read-only is read where it can be and reopened for writing when it can. On a
/// disk short of space (under 8 MB free) the write-ahead log is checkpointed every few writes and
/// kept short, so that it never takes the room the store's file needs to take them in.
/// Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/prefs/preference_fold.h"
#include "engine/prefs/preference_journal.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    using Value = std::variant<int, std::string>;
    using Change = PreferenceChange;
    struct Entry {
        std::string key;
        Value value;
    };
    enum class Access {
        ReadWrite,  // creates the store, converts it to the write-ahead log, sets a damaged one
                    // aside, replays journals left by processes that ended
        ReadOnly,   // never creates, changes or moves anything on disk; journals are read
    };
    enum class Status {
        Writable,  // read from and written to the file (or a requested ":memory:" store)
        ReadOnly,  // read from the file; writes are kept until it can be written
        Memory,    // the file is not used (yet); values live in memory
    };
    /// Why the last write did not reach the store.
    enum class Trouble { None, Busy, Full, Failed };
    struct Options {
        Access access = Access::ReadWrite;
        /// How long opening waits for a store that another connection has locked.
        int openWaitMs = 2000;
        /// How long finish() waits to write what was kept while the store was busy.
        int closeWaitMs = 2000;
        /// Whether writes the store cannot take go to the side journal (else they are held in
        /// memory only, as a one-off command wants: it reports the failure instead).
        bool journal = true;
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
    /// A counter: adds `delta` to the stored int (0 when missing), held within the int range.
    void addInt(const std::string& key, int delta);
    /// Progress that never goes back: the stored int becomes the larger of it and `value`.
    void raiseInt(const std::string& key, int value);
    /// Appends to the stored string (empty when missing).
    void appendString(const std::string& key, const std::string& piece);
    /// Several changes as one write: all of them reach the store, or none.
    void update(std::vector<Change> changes);
    bool has(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    std::vector<Entry> entries() const;

    /// Writes what is kept now, waiting up to waitMs for a busy store (and reopening one that
    /// could not be written). True once nothing is left unwritten.
    bool flush(int waitMs = 0);
    /// Retries the kept writes once their back-off has passed: called at the end of each frame.
    void retry();
    /// Writes not yet in the store (kept in the journal or in memory).
    std::size_t pendingWrites() const { return _pending.size() + _leftoverWrites; }
    /// Kept writes that are in memory only: lost if the process ends now.
    std::size_t unsavedWrites() const;
    /// Why the last write did not go through ("database is locked"); empty after a good one.
    std::string writeError() const;
    Trouble trouble() const { return _trouble; }
    /// Writes what it can (waiting up to closeWaitMs), logs where anything kept is, and closes
    /// the file. False when a write could not be saved anywhere. The destructor calls it.
    bool finish();

    Status status() const { return _status; }
    /// Why the file is not used or not written ("is locked by another process"); empty when it is
    /// Writable, or when a read-only store found no file.
    const std::string& problem() const { return _problem; }
    const std::string& path() const { return _path; }
    /// Called after every write that reached the file (set, delete, delete all, kept writes); the
    /// web port copies the store to the browser's storage there.
    void setWriteListener(std::function<void()> listener) { _written = std::move(listener); }
    /// Called when writes start to be held in memory only (progress is not being saved), with
    /// why; once more only after the store recovered.
    void setUnsavedListener(std::function<void(Trouble)> listener) {
        _unsaved = std::move(listener);
    }
    /// The clock of the retries' back-off, in seconds (the engine passes its platform's).
    void setClock(std::function<double()> clock) {
        _clock = std::move(clock);
        _retryAt = 0;  // a back-off counted on the old clock means nothing on the new one
    }
    /// Default location: $XDG_DATA_HOME/velmora/prefs.sqlite (or ~/.local/share/...).
    static std::string defaultPath();

private:
    enum class Probe { Ok, Damaged, Locked, ReadOnly, Failed };
    enum class OpenMode { Create, Existing, ReadOnly, Immutable };
    void open(bool quiet);
    Probe openFile(OpenMode mode);
    bool prepareSchema();
    void keepLogShort(bool shortOfSpace);
    bool setAside();
    void useMemory(const std::string& problem, bool reopenable, bool quiet);
    void closeDb();
    void loadJournals();
    struct Replayed;
    // How far each journal identity has gone into the store, counting what this transaction made.
    using Marks = std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>;  // done, last
    bool readJournals(std::vector<PreferenceJournal::Listed>& journals, bool intoStore,
                      Replayed& told);
    int storeLeftovers(Marks& marks);
    bool idle() const { return _pending.empty() && _leftoverWrites == 0; }
    void indexPending(std::size_t batch);
    void clearPending();
    bool reopen();
    void write(std::vector<Change> changes);
    void keep(PreferenceBatch batch);
    bool attempt();
    void failed(int rc);
    void recovered(std::size_t saved);
    void forgetAdopted();
    int exec(const char* sql);
    int applyChange(const Change& change);
    // With `leftovers`, the journals of ended processes not yet in the store are read again and
    // made first.
    int applyBatches(const std::vector<PreferenceBatch>& batches, bool leftovers = false);
    bool fresh(Marks& marks, const PreferenceBatch& batch) const;
    int recordMarks(const Marks& marks);
    std::uint64_t doneSeq(const std::string& source) const;
    std::optional<Value> fileValue(const std::string& key) const;
    std::optional<Value> readRow(const std::string& key) const;
    std::vector<Entry> readAll(bool& ok) const;
    int clampedInt(const std::string& key, sqlite3_stmt* st, int column) const;
    void traceWrite(const PreferenceBatch& batch, const char* where) const;
    double now() const;
    std::string journalPath() const;

    std::string _path;
    Options _options;
    Status _status = Status::Memory;
    std::string _problem;
    bool _reopenable = false;  // a store that could not be written may become writable
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _add = nullptr;
    sqlite3_stmt* _raise = nullptr;
    sqlite3_stmt* _append = nullptr;
    // The writes of journals left by ended processes that a busy store could not take at start:
    // they stay in their files, which are read again to write them; reads go by what they do
    // to each key (after a clear among them, the file's values are not read).
    std::unordered_map<std::string, PreferenceFold> _leftoverKeys;
    bool _leftoverClear = false;
    std::size_t _leftoverWrites = 0;
    // This store's own writes not yet in the file, oldest first (after the leftovers): in its
    // journal, or in memory when the journal refused them.
    std::vector<PreferenceBatch> _pending;
    // Where each key's changes are in _pending (after the last clear), with the value they make
    // from the file's value last seen: a read never walks the other keys' writes.
    struct PendingKey {
        std::vector<std::pair<std::size_t, std::size_t>> at;  // batch, change
        mutable bool cached = false;
        mutable std::optional<Value> base, value;
    };
    std::unordered_map<std::string, PendingKey> _pendingKeys;
    bool _pendingClear = false;
    // Journals of ended processes whose writes are in _pending; deleted once those are stored.
    struct Adopted {
        std::string name;
        bool skipped = false;  // holds lines this version cannot make, to be kept aside
        bool stored = false;   // its writes are in the store
        bool read = false;     // read again to be written, in the transaction being made
    };
    std::vector<Adopted> _adopted;
    PreferenceJournal _journal;
    std::uint64_t _seq = 0;
    // Last values read from or written to the file: served while another connection locks reads.
    mutable std::map<std::string, Value> _known;
    mutable std::set<std::string> _warned;
    mutable bool _toldLocked = false;
    int _lastWriteError = 0;
    int _failErrno = 0;  // the system's error behind the last failed statement
    Trouble _trouble = Trouble::None;
    bool _toldUnsaved = false;
    bool _lowSpace = false;  // the disk was full or short of space: the log is kept short
    double _retryAt = 0;
    double _delay = 0;
    bool _finished = false;
    std::function<void()> _written;
    std::function<void(Trouble)> _unsaved;
    std::function<double()> _clock;
};

/// Static view of the current engine's store, as game code reads it.
class Prefs {
public:
    static int getInt(const std::string& key, int defaultValue = 0);
    static std::string getString(const std::string& key, const std::string& defaultValue = "");
    static void setInt(const std::string& key, int value);
    static void setString(const std::string& key, const std::string& value);
    static void addInt(const std::string& key, int delta);
    static void raiseInt(const std::string& key, int value);
    static void appendString(const std::string& key, const std::string& piece);
    static void update(std::vector<PreferenceStore::Change> changes);
    static bool has(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    static PreferenceStore& store();
};

}  // namespace engine
