#pragma once
// A folder whose disk can be filled and freed again. Where the test may mount file systems it is
// a small tmpfs of its own, filled by a filler file (a real ENOSPC for every file in it). Where it
// may not, the process's file-size limit stands in (setrlimit RLIMIT_FSIZE): no file may grow,
// and a write that would grow one fails as on a full disk (EFBIG).
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testutil {

class FullDisk {
public:
    FullDisk(const std::filesystem::path& dir, std::size_t bytes) : _dir(dir) {
        std::filesystem::create_directories(dir);
        const std::string size = "size=" + std::to_string(bytes);
        _mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~FullDisk() {
        free();
        if (_mounted) ::umount2(_dir.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return _mounted; }
    /// What stands for the full disk, for the test's log.
    const char* how() const { return _mounted ? "a full tmpfs" : "a file-size limit"; }

    void fill() {
        if (_mounted) {
            // Appends, to the last byte: a second call takes whatever space was given back since
            // the first.
            const int fd = ::open((_dir / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const std::string block(65536, 'f');
            for (std::size_t size = block.size(); fd >= 0 && size > 0; size /= 2)
                while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
                }
            if (fd >= 0) ::close(fd);
            return;
        }
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        rlimit none = _saved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        _limited = true;
    }
    void free() {
        std::error_code ignored;
        if (_mounted) std::filesystem::remove(_dir / "filler", ignored);
        if (_limited) ::setrlimit(RLIMIT_FSIZE, &_saved);
        _limited = false;
    }

private:
    std::filesystem::path _dir;
    bool _mounted = false;
    bool _limited = false;
    rlimit _saved{};
};

}  // namespace testutil
