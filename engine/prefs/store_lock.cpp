#include "engine/prefs/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

StoreLock::StoreLock(const std::string& storePath) {
    _fd = ::open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0) return;
    if (::flock(_fd, LOCK_EX | LOCK_NB) == 0) {
        _state = State::Held;
        return;
    }
    _state = errno == EWOULDBLOCK ? State::Taken : State::Unlocked;
    ::close(_fd);
    _fd = -1;
}

StoreLock::~StoreLock() {
    // The file stays: deleting it would let two processes lock two different files of one name.
    if (_fd >= 0) ::close(_fd);
}

}  // namespace engine
