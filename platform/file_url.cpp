#include "platform/file_url.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/hex_digit.h"

namespace {

HttpResult failure(HttpResult::Outcome outcome, std::string error) {
    HttpResult r;
    r.outcome = outcome;
    r.error = std::move(error);
    return r;
}

}  // namespace

std::string FileUrl::path(const std::string& url) {
    std::string rest;
    if (url.rfind("file:///", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("file://localhost/", 0) == 0)
        rest = url.substr(16);
    else
        return {};
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            out += rest[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" gives 4 and 1, so 65, 'A', while a "%4" at
        // the end leaves hi at -1 and the whole address is refused.
        const int hi = i + 2 < rest.size() ? engine::hexDigit(rest[i + 1]) : -1;
        const int lo = hi >= 0 ? engine::hexDigit(rest[i + 2]) : -1;
        if (lo < 0 || (hi == 0 && lo == 0)) return {};  // malformed, or a NUL cutting the path
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

HttpResult FileUrl::read(const std::string& url, std::size_t maxBytes) {
    const std::string file = path(url);
    if (file.empty()) return failure(HttpResult::Outcome::Failed, "not a local file address");
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return failure(missing ? HttpResult::Outcome::NotFound : HttpResult::Outcome::Failed,
                       missing ? "no such file" : std::strerror(errno));
    }
    HttpResult r;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r = failure(HttpResult::Outcome::Failed, "not a regular file");
    } else if (std::size_t(st.st_size) > maxBytes) {
        r = failure(HttpResult::Outcome::TooLarge,
                    "reply larger than " + std::to_string(maxBytes) + " bytes");
    } else {
        // A regular file never blocks; the cap still holds if it grows while it is read.
        r.body.resize(maxBytes + 1);
        // The buffer is one byte larger than the cap: with maxBytes 10, 11 bytes read mean too
        // large and 10 still pass.
        std::size_t got = 0;
        ssize_t n = 0;
        while (got < r.body.size()) {
            n = ::read(fd, r.body.data() + got, r.body.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        r.body.resize(got);
        // n is negative only after a failed read; errno is used here, before close() can overwrite
        // it.
        if (n < 0)
            r = failure(HttpResult::Outcome::Failed, std::strerror(errno));
        else if (got > maxBytes)
            r = failure(HttpResult::Outcome::TooLarge,
                        "reply larger than " + std::to_string(maxBytes) + " bytes");
        else
            r.outcome = HttpResult::Outcome::Ok;
    }
    ::close(fd);
    return r;
}
