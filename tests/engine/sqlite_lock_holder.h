#pragma once
// Another process holding a store through its own SQLite connection: it runs `sql` (for example
// an open write transaction, or an exclusive lock) and keeps the connection until released.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testutil {

class SqliteLockHolder {
public:
    SqliteLockHolder(const std::string& path, const std::string& sql) {
        if (::pipe(_ready) != 0 || ::pipe(_release) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            ::close(_ready[0]);
            ::close(_release[1]);
            sqlite3* db = nullptr;
            const char ok =
                sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK
                    ? 'y'
                    : 'n';
            if (::write(_ready[1], &ok, 1) != 1) ::_exit(1);
            char c = 0;
            (void)!::read(_release[0], &c, 1);  // returns when the parent releases or goes away
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(_ready[1]);
        ::close(_release[0]);
        char c = 0;
        _held = _pid > 0 && ::read(_ready[0], &c, 1) == 1 && c == 'y';
        ::close(_ready[0]);
    }
    ~SqliteLockHolder() { release(); }
    SqliteLockHolder(const SqliteLockHolder&) = delete;
    SqliteLockHolder& operator=(const SqliteLockHolder&) = delete;

    /// Whether the holder's statements ran: the lock is held.
    bool held() const { return _held; }
    /// Ends the holder's connection (an open transaction rolls back) and waits for it to exit.
    void release() {
        if (_pid <= 0) return;
        ::close(_release[1]);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    int _ready[2] = {-1, -1};
    int _release[2] = {-1, -1};
    pid_t _pid = -1;
    bool _held = false;
};

}  // namespace testutil
