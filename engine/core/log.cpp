/*
 * Escapes a line, then sends it to stderr, to the open file and to the listeners, in that order.
 * One process-wide state holds the sinks, and its mutex guards each access, so lines from
 * different threads do not mix. Listeners run on the logging thread after the mutex is released. A
 * write failure is remembered from the moment it happens, so that closeFile can report it later.
 */
#include "engine/core/log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;  // the push-messaging client may log from a worker thread
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    FILE* file = nullptr;
    std::string path;
    bool fileFailed = false;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8Length(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    // A lead below 0xc2 gives 0: it is ASCII, a continuation byte or the start of an overlong
    // form. For E2 82 AC the lead gives 3, and both following bytes must match 10xxxxxx. The
    // caller must pass at least one byte, since byte(0) is read without a size check.
    const std::size_t n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (n == 0 || lead > 0xf4 || s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(i) & 0xc0) != 0x80) return 0;
    if (lead == 0xe0 && byte(1) < 0xa0) return 0;   // overlong
    if (lead == 0xed && byte(1) >= 0xa0) return 0;  // a surrogate
    if (lead == 0xf0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xf4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return n;
}

}  // namespace

std::string Log::escaped(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
            continue;
        }
        const std::size_t n = c >= 0x80 ? utf8Length(line.substr(i)) : 0;
        // C1 controls (U+0080..U+009F, lead byte C2) act on terminals as C0 ones do.
        if (n > 0 && !(c == 0xc2 && static_cast<unsigned char>(line[i + 1]) < 0xa0)) {
            out.append(line.substr(i, n));
            i += n;
            continue;
        }
        // A malformed sequence gives up one byte, so the next byte gets its own chance: FF 41
        // becomes \xff followed by A. A C1 control is well formed and is escaped whole: C2 85
        // becomes \xc2\x85.
        const std::size_t bytes = n > 0 ? n : 1;
        for (std::size_t k = 0; k < bytes; ++k)
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(line[i + k]));
        i += bytes;
    }
    return out;
}

void Log::write(LogLevel level, std::string_view raw) {
    auto& s = state();
    // Lines carry text from outside (cloud records, the store, level names, addresses): no
    // control character may reach a terminal, split a line or forge one.
    const std::string text = escaped(raw);
    const std::string_view line = text;
    std::vector<std::pair<int, Listener>> snapshot;
    {
        std::lock_guard lock(s.mutex);
        if (s.echo) {
            const char* tag = level == LogLevel::Error     ? "error: "
                              : level == LogLevel::Warning ? "warning: "
                                                           : "";
            // The %.*s format would stop at a NUL byte, but escaping has already turned any NUL
            // into \x00, so the full line is printed.
            std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
        }
        if (s.file && !s.fileFailed) {
            std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data());
            // Flushing after the line makes a full disk show up here, not at some later write, and
            // keeps the line if the process aborts. Once fileFailed is set, later lines skip the
            // file, which is why the error appears once.
            if (std::fflush(s.file) != 0 || std::ferror(s.file)) {
                s.fileFailed = true;
                std::fprintf(stderr, "error: cannot write the log file '%s': %s\n", s.path.c_str(),
                             std::strerror(errno));
            }
        }
        // The copy lets a listener log, add or remove listeners without deadlocking on the mutex
        // or disturbing the loop below. A listener removed during delivery may therefore still
        // receive the current line.
        snapshot = s.listeners;
    }
    for (auto& [id, listener] : snapshot) listener(level, line);
}

int Log::addListener(Listener listener) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::removeListener(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](const auto& p) { return p.first == id; });
}

bool Log::setFile(const std::string& path) {
    // This comes before the lock because closeFile takes the same non-recursive mutex. An empty
    // path just closes the current file.
    closeFile();
    if (path.empty()) return true;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file = std::fopen(path.c_str(), "a");
    s.path = path;
    s.fileFailed = false;
    return s.file != nullptr;
}

bool Log::closeFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // After a failed write the answer stays false on repeated calls, until setFile is given a new
    // path.
    if (!s.file) return !s.fileFailed;
    // fclose may still write buffered data, so its result counts as well.
    const bool closed = std::fclose(s.file) == 0;
    s.file = nullptr;
    return closed && !s.fileFailed;
}

void Log::setEchoToStderr(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

LogCapture::LogCapture() {
    // The view is valid only during the call, so the line is copied. The callback keeps `this`, so
    // a capture must stay at one address.
    _id = Log::addListener([this](LogLevel, std::string_view line) { _lines.emplace_back(line); });
}

LogCapture::~LogCapture() {
    Log::removeListener(_id);
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : _lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void assertFailed(const char* expr, const char* file, int line) {
    // The write flushes the log file, so the message is out before abort ends the process without
    // flushing streams.
    Log::error(fmt::format("assertion failed: {} ({}:{})", expr, file, line));
    std::abort();
}

}  // namespace engine
