#pragma once
/// One game process per preference store: the game holds an advisory lock (flock) on
/// "<store>.lock" for as long as it runs. The kernel lets it go when the process ends, however it
/// ends, so a crash never leaves the store locked. Commands that change the store check it and
/// take it too, so that they refuse while a game runs and no game starts while
/// they write. The lock file is only ever a regular file in the store's folder: a symbolic link is
/// never followed (nothing is made where it points), and a folder, a link or any other kind of
/// file in its place refuses the lock instead of running without it.
#include <string>

namespace engine {

class StoreLock {
public:
    enum class State {
        Held,      // this process holds the lock
        Taken,     // another process holds it: a game is running with this store
        Refused,   // "<store>.lock" cannot be a lock (why() says why): nothing is held
        Unlocked,  // no lock file can be made here (a read-only folder); nothing is held
    };
    explicit StoreLock(const std::string& storePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    State state() const { return _state; }
    /// For Refused: what is wrong with the lock file ("'x.lock' is a folder").
    const std::string& why() const { return _why; }

private:
    int _fd = -1;
    State _state = State::Unlocked;
    std::string _why;
};

}  // namespace engine
