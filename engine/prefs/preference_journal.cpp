/*
 * Appends batches of preference changes to a pending file beside the store and reads such files
 * back for replay. Each batch is one line of eight hex digits of checksum, a space and JSON, which
 * encode writes and decode checks. The first append creates the file and takes an exclusive flock,
 * the sign that its owner is alive. With takeOver, find locks the files it can, and the caller
 * then ends each one with removeFound, which deletes it, or release, which leaves it on disk.
 */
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
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The order must match PreferenceChange::Kind: encode indexes by the enum's value and decode turns
// the index back into it. The words are stored on disk, so renaming one makes existing lines
// unreadable.
constexpr const char* kKinds[] = {"set", "delete", "clear", "add", "raise", "append"};

// FNV-1a: enough to tell a whole line from one cut short or garbled.
std::uint32_t checksum(std::string_view text) {
    // Unsigned arithmetic wraps modulo 2^32, as the hash needs; unsigned char keeps bytes above
    // 127 from being sign-extended.
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

std::string encode(const PreferenceBatch& batch) {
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
    const std::string body = nlohmann::json{{"s", batch.seq}, {"c", changes}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Batch 1 setting "volume" to 7 has the body {"c":[["set","volume",7]],"s":1}. JSON escapes
    // newlines inside strings, so the only raw one ends the line.
    return fmt::format("{:08x} {}\n", checksum(body), body);
}

std::optional<PreferenceBatch> decode(std::string_view line) {
    // Eight digits, the space and at least one byte of body make 10.
    if (line.size() < 10 || line[8] != ' ') return std::nullopt;
    const std::string_view body = line.substr(9);
    if (fmt::format("{:08x}", checksum(body)) != line.substr(0, 8)) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which fails the is_object test below.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("s") || !json["s"].is_number_unsigned() ||
        !json.contains("c") || !json["c"].is_array())
        return std::nullopt;
    PreferenceBatch batch;
    batch.seq = json["s"].get<std::uint64_t>();
    for (const auto& c : json["c"]) {
        if (!c.is_array() || c.size() != 3 || !c[0].is_string() || !c[1].is_string())
            return std::nullopt;
        const auto kind = std::find(std::begin(kKinds), std::end(kKinds), c[0].get<std::string>());
        if (kind == std::end(kKinds)) return std::nullopt;
        PreferenceChange change;
        change.kind = static_cast<PreferenceChange::Kind>(kind - std::begin(kKinds));
        change.key = c[1].get<std::string>();
        // A number outside the int range, such as 2147483648, is refused rather than cut down, and
        // one bad change rejects the whole batch.
        if (c[2].is_number_integer() && c[2].get<long long>() >= INT32_MIN &&
            c[2].get<long long>() <= INT32_MAX)
            change.value = c[2].get<int>();
        else if (c[2].is_string())
            change.value = c[2].get<std::string>();
        else
            return std::nullopt;
        batch.changes.push_back(std::move(change));
    }
    return batch;
}

// Compares device and inode, because a descriptor stays valid after its file is deleted or its
// name is given to another file.
bool sameFile(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[8192];
    // The length read so far is the next offset, so the descriptor's own position is neither used
    // nor moved.
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

std::string PreferenceJournal::prefix(const std::string& storePath) {
    // find builds this suffix itself, so the two must stay alike.
    return storePath + ".pending-";
}

PreferenceJournal::~PreferenceJournal() {
    // Closing gives up the lock but leaves the file, so a later find can replay it.
    if (_fd >= 0) ::close(_fd);
}

bool PreferenceJournal::append(const PreferenceBatch& batch) {
    if (_fd < 0) {
        // Oldest first by name: the time, then the process and a count for journals made in the
        // same millisecond.
        static std::atomic<unsigned> made{0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        // Padding the time to 16 digits makes name order equal time order; unpadded, 1000 would
        // sort before 999.
        const std::string path =
            fmt::format("{}{:016d}-{}-{}", prefix(_storePath), ms, ::getpid(), ++made);
        // O_EXCL refuses a file that already exists. O_APPEND puts the next write at the new end
        // after a cut line is truncated. O_CLOEXEC keeps a program started by this process from
        // inheriting the descriptor and, with it, the lock.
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
    const std::string line = encode(batch);
    const ssize_t n = ::write(_fd, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) {
        _size += n;
        return true;
    }
    // A short write sets no errno, so it is reported as a full disk.
    _errno = n < 0 ? errno : ENOSPC;
    _error = std::strerror(_errno);
    // Cuts the file back to its last whole line: with 200 bytes kept and 30 of 50 written, it
    // shrinks from 230 to 200.
    if (n > 0 && ::ftruncate(_fd, static_cast<off_t>(_size)) != 0) {
        // The cut line stays; its checksum ends the replay there, and nothing after it is
        // appended to this file.
        ::close(_fd);
        // The next append starts a new file.
        _fd = -1;
        _name.clear();
    }
    if (_fd >= 0 && _size == 0) remove();  // leave no empty file behind
    return false;
}

void PreferenceJournal::remove() {
    if (_fd < 0) return;
    // The name is deleted before the descriptor is closed, so whoever gets the lock afterwards
    // finds through sameFile that the file is gone.
    const std::string path = (fs::path(_storePath).parent_path() / _name).string();
    ::unlink(path.c_str());
    ::close(_fd);
    _fd = -1;
    _name.clear();
    _size = 0;
}

std::vector<PreferenceJournal::Found> PreferenceJournal::find(const std::string& storePath,
                                                              bool takeOver) {
    std::vector<Found> found;
    const fs::path store(storePath);
    // A store given as a bare file name has no parent path; its journals are in the current
    // folder.
    const fs::path folder = store.parent_path().empty() ? fs::path(".") : store.parent_path();
    const std::string start = store.filename().string() + ".pending-";
    std::error_code ec;
    std::vector<std::string> names;
    // An error ends the listing with the names gathered so far, so a missing folder gives an empty
    // result.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(start)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = (folder / name).string();
        const int fd =
            ::open(path.c_str(), (takeOver ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
        // O_NOFOLLOW makes open fail on a symbolic link, which is skipped here like a file that
        // has vanished.
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        Found f;
        f.name = name;
        // Held by a live store: read it, never take it (its owner writes it into the store).
        if (takeOver && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!sameFile(fd, path)) {  // replayed and deleted by another store meanwhile
                ::close(fd);
                continue;
            }
            // Set only when the lock is held; the descriptor then belongs to the caller.
            f.fd = fd;
        }
        const std::string text = readAll(fd);
        if (f.fd < 0) ::close(fd);
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t end = text.find('\n', pos);
            const auto batch = end == std::string::npos
                                   ? std::nullopt
                                   : decode(std::string_view(text).substr(pos, end - pos));
            // Reading stops at the first bad line, even if later ones are whole. A last line
            // without its newline counts as damaged too.
            if (!batch) {
                f.damaged = true;
                break;
            }
            PreferenceBatch b = std::move(*batch);
            b.source = name;
            f.batches.push_back(std::move(b));
            pos = end + 1;
        }
        // A file without a readable batch is returned as well, so the caller can still remove it.
        found.push_back(std::move(f));
    }
    return found;
}

void PreferenceJournal::removeFound(const std::string& storePath, Found& found) {
    // Without the lock the file belongs to a live store and must stay.
    if (found.fd < 0) return;
    ::unlink((fs::path(storePath).parent_path() / found.name).c_str());
    release(found);
}

void PreferenceJournal::release(Found& found) {
    if (found.fd >= 0) ::close(found.fd);
    // Resetting the descriptor makes a second release do nothing, instead of closing a number that
    // may have been reused.
    found.fd = -1;
}

}  // namespace engine
