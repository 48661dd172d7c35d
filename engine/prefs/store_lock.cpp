#include "engine/prefs/store_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

// What stands at the lock's path, in words for the player.
std::string whatIs(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fmt::format("'{}' cannot be opened", path);
    if (S_ISLNK(st.st_mode)) return fmt::format("'{}' is a symbolic link", path);
    if (S_ISDIR(st.st_mode)) return fmt::format("'{}' is a folder", path);
    if (!S_ISREG(st.st_mode)) return fmt::format("'{}' is not a regular file", path);
    return fmt::format("'{}' is not a file that can be locked", path);
}

}  // namespace

StoreLock::StoreLock(const std::string& storePath) {
    const std::string path = storePath + ".lock";
    // The store makes its folder when it first opens: the lock comes first.
    if (const auto folder = std::filesystem::path(storePath).parent_path(); !folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    // O_NOFOLLOW: a link in its place, dangling or not, is refused rather than followed (and its
    // target made). O_NONBLOCK: a FIFO named like the lock never stalls the start.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    _fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    // A lock file the process may not write (another user's, a read-only folder) is locked all
    // the same: flock needs no write access.
    if (_fd < 0 && (errno == EACCES || errno == EROFS))
        _fd = ::open(path.c_str(), O_RDONLY | flags);
    if (_fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EROFS || err == EPERM) return;  // a read-only folder
        _state = State::Refused;
        _why = err == ELOOP || err == EISDIR || err == ENXIO
                   ? whatIs(path)
                   : fmt::format("'{}' cannot be opened ({})", path, std::strerror(err));
        return;
    }
    struct stat st {};
    if (::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        _state = State::Refused;
        _why = whatIs(path);
    } else if (::flock(_fd, LOCK_EX | LOCK_NB) == 0) {
        _state = State::Held;
        return;
    } else if (errno == EWOULDBLOCK) {
        _state = State::Taken;
    } else {
        _state = State::Refused;
        _why = fmt::format("'{}' cannot be locked ({})", path, std::strerror(errno));
    }
    ::close(_fd);
    _fd = -1;
}

StoreLock::~StoreLock() {
    // The file stays: deleting it would let two processes lock two different files of one name.
    if (_fd >= 0) ::close(_fd);
}

}  // namespace engine
