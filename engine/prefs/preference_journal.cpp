#include "engine/prefs/preference_journal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

namespace engine {
namespace fs = std::filesystem;

namespace {

using Kind = PreferenceChange::Kind;

constexpr const char* kKinds[] = {"set", "delete", "clear", "add", "raise", "append"};
// A line longer than this is not one this game writes (a whole record is a few kilobytes): it
// ends the reading instead of taking the memory.
constexpr std::size_t kMaxLine = 16u << 20;
// Journals are only ever read, never mapped or followed: a FIFO or a device named like one must
// not block or feed the reader, and a link must not lead it out of the store's folder.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

// FNV-1a: enough to tell a whole line from one cut short or garbled.
std::uint32_t checksum(std::string_view text) {
    // Unsigned arithmetic wraps modulo 2^32, as the hash needs; unsigned char keeps bytes above
    // 127 from being sign-extended.
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

std::string encode(const PreferenceBatch& batch, const std::string& identity, std::uint64_t order) {
    nlohmann::json changes = nlohmann::json::array();
    for (const PreferenceChange& c : batch.changes) {
        nlohmann::json value;
        if (const int* i = std::get_if<int>(&c.value))
            value = *i;
        else
            value = std::get<std::string>(c.value);
        changes.push_back({kKinds[static_cast<int>(c.kind)], c.key, value});
    }
    // Keys and values may hold any bytes: replace keeps an odd one from failing the whole line.
    const std::string body =
        nlohmann::json{{"s", batch.seq}, {"j", identity}, {"o", order}, {"c", changes}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    return fmt::format("{:08x} {}\n", checksum(body), body);
}

// The body of a whole line (its checksum holds), or nothing.
std::optional<std::string_view> body(std::string_view line) {
    if (line.size() < 10 || line[8] != ' ') return std::nullopt;
    const std::string_view b = line.substr(9);
    if (fmt::format("{:08x}", checksum(b)) != line.substr(0, 8)) return std::nullopt;
    return b;
}

bool intValue(const nlohmann::json& v) {
    return v.is_number_integer() && (v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT_MAX
                                                            : v.get<std::int64_t>() >= INT_MIN &&
                                                                  v.get<std::int64_t>() <= INT_MAX);
}

// A whole line as a write; `why` tells a line this version cannot make from one that is wrong.
// Every field is checked against its kind: the store applies what this returns without asking.
std::optional<PreferenceBatch> decode(std::string_view text, const std::string& fileName,
                                      std::string& why) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("s") || !json["s"].is_number_unsigned() ||
        !json.contains("c") || !json["c"].is_array()) {
        why = "it is not a write";
        return std::nullopt;
    }
    PreferenceBatch batch;
    batch.seq = json["s"].get<std::uint64_t>();
    // Lines of the first journals carry no identity: their file's name is theirs.
    batch.source = fileName;
    if (const auto j = json.find("j"); j != json.end()) {
        if (!j->is_string() || j->get_ref<const std::string&>().empty()) {
            why = "its journal identity is not a name";
            return std::nullopt;
        }
        batch.source = j->get<std::string>();
    }
    for (const auto& c : json["c"]) {
        if (!c.is_array() || c.size() != 3 || !c[0].is_string() || !c[1].is_string()) {
            why = "a change is not a kind, a key and a value";
            return std::nullopt;
        }
        const auto kind = std::find(std::begin(kKinds), std::end(kKinds), c[0].get<std::string>());
        if (kind == std::end(kKinds)) {
            why =
                fmt::format("this version does not know the change '{}'", c[0].get<std::string>());
            return std::nullopt;
        }
        PreferenceChange change;
        change.kind = static_cast<Kind>(kind - std::begin(kKinds));
        change.key = c[1].get<std::string>();
        const bool isInt = intValue(c[2]), isString = c[2].is_string();
        const bool fits = change.kind == Kind::Add || change.kind == Kind::Raise ? isInt
                          : change.kind == Kind::Append                          ? isString
                                                        : isInt || isString;
        if (!fits) {
            why = fmt::format("'{}' of '{}' holds {}", *kind, change.key, c[2].dump());
            return std::nullopt;
        }
        if (isInt)
            change.value = c[2].get<int>();
        else
            change.value = c[2].get<std::string>();
        batch.changes.push_back(std::move(change));
    }
    return batch;
}

bool sameFile(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool regular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

fs::path folderOf(const std::string& storePath) {
    const fs::path parent = fs::path(storePath).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// An identity no other journal has: a copy keeps it, a new journal never shares it.
std::string newIdentity() {
    std::random_device device;
    const auto ms = std::chrono::system_clock::now().time_since_epoch().count();
    std::mt19937_64 mix((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                        static_cast<std::uint64_t>(ms) ^
                        (static_cast<std::uint64_t>(::getpid()) << 20));
    return fmt::format("{:016x}", mix());
}

}  // namespace

std::string PreferenceJournal::prefix(const std::string& storePath) {
    // find builds this suffix itself, so the two must stay alike.
    return storePath + ".pending-";
}

PreferenceJournal::PreferenceJournal(std::string storePath)
    : _storePath(std::move(storePath)), _identity(newIdentity()) {}

PreferenceJournal::~PreferenceJournal() {
    // Closing gives up the lock but leaves the file, so a later find can replay it.
    if (_fd >= 0) ::close(_fd);
}

bool PreferenceJournal::append(const PreferenceBatch& batch) {
    if (_fd < 0) {
        // The time, then the process and a count for journals made in the same millisecond: a
        // name no other journal has. The order inside the lines is what replay goes by.
        static std::atomic<unsigned> made{0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        const std::string path =
            fmt::format("{}{:016d}-{}-{}", prefix(_storePath), ms, ::getpid(), ++made);
        _fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (_fd < 0) {
            _errno = errno;
            _error = std::strerror(_errno);
            return false;
        }
        (void)::flock(_fd, LOCK_EX | LOCK_NB);  // a new file: nobody else can hold it yet
        _name = fs::path(path).filename().string();
        _size = 0;
    }
    const std::string line = encode(batch, _identity, _order);
    const ssize_t n = ::write(_fd, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) {
        _size += n;
        return true;
    }
    _errno = n < 0 ? errno : ENOSPC;
    _error = std::strerror(_errno);
    if (n > 0 && ::ftruncate(_fd, static_cast<off_t>(_size)) != 0) {
        // The cut line stays; its checksum ends the replay there, and nothing after it is
        // appended to this file.
        ::close(_fd);
        _fd = -1;
        _name.clear();
    }
    if (_fd >= 0 && _size == 0) remove();  // leave no empty file behind
    return false;
}

void PreferenceJournal::remove() {
    if (_fd < 0) return;
    removeFile(_storePath, _name);
    ::close(_fd);
    _fd = -1;
    _name.clear();
    _size = 0;
}

PreferenceJournal::Listing PreferenceJournal::list(const std::string& storePath, bool takeOver) {
    // The small journals (thousands may be left, each of a line or two) are read whole here, up
    // to this much in all; a larger one is opened again to be streamed.
    constexpr std::size_t kHead = 4096, kKeptWhole = 8u << 20;
    Listing out;
    std::size_t keptWhole = 0;
    const fs::path folder = folderOf(storePath);
    const std::string start = fs::path(storePath).filename().string() + ".pending-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(start)) continue;
        const std::string path = (folder / name).string();
        const int fd = ::open(path.c_str(), kReadFlags);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (out.skipped++ == 0)
                out.firstSkipped = fmt::format(
                    "'{}': {}", name, fd < 0 ? std::strerror(errno) : "not a regular file");
            if (fd >= 0) ::close(fd);
            continue;
        }
        // The order is in every line: the first one tells it.
        Listed listed{name, 0, std::nullopt};
        char head[kHead];
        const ssize_t n = ::pread(fd, head, sizeof head, 0);
        // Held by a live store (its owner writes it into the store), or replayed and deleted by
        // another store meanwhile. Once its owner has ended, nobody writes a journal again: the
        // hold need not last until it is replayed, and a replay that finds it made already (the
        // store records how far each journal went) makes nothing twice.
        const bool live = takeOver && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        const bool gone = takeOver && !live && !sameFile(fd, path);
        ::close(fd);
        if (gone) continue;
        const std::string_view text(head, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (const auto b = body(text.substr(0, text.find('\n')))) {
            const auto json = nlohmann::json::parse(*b, nullptr, false);
            if (json.is_object() && json.contains("o") && json["o"].is_number_unsigned())
                listed.order = json["o"].get<std::uint64_t>();
        }
        out.lastOrder = std::max(out.lastOrder, listed.order);
        if (live) continue;
        if (n >= 0 && static_cast<off_t>(n) == st.st_size &&
            st.st_size < static_cast<off_t>(kHead) && keptWhole + text.size() <= kKeptWhole) {
            keptWhole += text.size();
            listed.text.emplace(text);
        }
        out.journals.push_back(std::move(listed));
    }
    std::sort(out.journals.begin(), out.journals.end(), [](const Listed& a, const Listed& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return out;
}

PreferenceJournal::Reader::Reader(const std::string& storePath, const std::string& name,
                                  bool takeOver)
    : _name(name) {
    openFile((folderOf(storePath) / name).string(), takeOver);
}

PreferenceJournal::Reader::Reader(const std::string& storePath, Listed& listed, bool takeOver)
    : _name(listed.name) {
    if (!listed.text) {
        openFile((folderOf(storePath) / listed.name).string(), takeOver);
        return;
    }
    _state = State::Open;
    _buffer = std::move(*listed.text);
    listed.text.reset();
    _eof = true;
}

void PreferenceJournal::Reader::openFile(const std::string& path, bool takeOver) {
    _fd = ::open(path.c_str(), kReadFlags);
    if (_fd < 0) {
        _state = errno == ENOENT ? State::Gone : State::Failed;
        _error = std::strerror(errno);
        return;
    }
    if (!regular(_fd)) {
        _error = "not a regular file";
        return;
    }
    _state = State::Open;
    // Held by a live store: its owner writes it into the store.
    if (takeOver && ::flock(_fd, LOCK_EX | LOCK_NB) != 0)
        _state = State::Live;
    else if (takeOver && !sameFile(_fd, path))  // replayed and deleted by another store meanwhile
        _state = State::Gone;
}

PreferenceJournal::Reader::~Reader() {
    if (_fd >= 0) ::close(_fd);
}

bool PreferenceJournal::Reader::nextLine(std::string& line) {
    for (;;) {
        if (const std::size_t end = _buffer.find('\n', _pos); end != std::string::npos) {
            line.assign(_buffer, _pos, end - _pos);
            _pos = end + 1;
            return true;
        }
        if (_eof || _buffer.size() - _pos > kMaxLine) return false;
        _buffer.erase(0, _pos);
        _pos = 0;
        char chunk[65536];
        const ssize_t n = ::read(_fd, chunk, sizeof chunk);
        if (n <= 0) {
            _eof = true;
            if (n < 0) _error = std::strerror(errno);
        } else {
            _buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
}

PreferenceJournal::Reader::Line PreferenceJournal::Reader::next(PreferenceBatch& batch,
                                                                std::string& raw,
                                                                std::string& why) {
    if (_state != State::Open) return Line::End;
    if (!nextLine(raw)) {
        // A last piece without its end of line was cut short.
        return _buffer.size() > _pos ? Line::Damaged : Line::End;
    }
    const auto b = body(raw);
    if (!b) return Line::Damaged;
    auto decoded = decode(*b, _name, why);
    if (!decoded) return Line::Skipped;
    batch = std::move(*decoded);
    return Line::Batch;
}

void PreferenceJournal::removeFile(const std::string& storePath, const std::string& name) {
    ::unlink((folderOf(storePath) / name).c_str());
}

bool PreferenceJournal::keepAside(const std::string& storePath, const std::string& name) {
    const std::string start = fs::path(storePath).filename().string() + ".pending-";
    const std::string aside = fs::path(storePath).filename().string() + ".skipped-" +
                              name.substr(std::min(start.size(), name.size()));
    const std::string path = (folderOf(storePath) / aside).string();
    Reader reader(storePath, name, false);
    if (reader.state() != Reader::State::Open) return false;
    // Written whole each time: a replay cut short and done again leaves the same file.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    PreferenceBatch batch;
    std::string raw, why;
    for (auto line = reader.next(batch, raw, why);
         ok && line != Reader::Line::End && line != Reader::Line::Damaged;
         line = reader.next(batch, raw, why)) {
        if (line != Reader::Line::Skipped) continue;
        raw += '\n';
        ok = ::write(fd, raw.data(), raw.size()) == static_cast<ssize_t>(raw.size());
    }
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    return ok;
}

}  // namespace engine
