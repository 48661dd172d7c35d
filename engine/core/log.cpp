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

}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    auto& s = state();
    std::vector<std::pair<int, Listener>> snapshot;
    {
        std::lock_guard lock(s.mutex);
        if (s.echo) {
            const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
            std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
        }
        if (s.file && !s.fileFailed) {
            std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data());
            if (std::fflush(s.file) != 0 || std::ferror(s.file)) {
                s.fileFailed = true;
                std::fprintf(stderr, "error: cannot write the log file '%s': %s\n", s.path.c_str(),
                             std::strerror(errno));
            }
        }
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
    if (!s.file) return !s.fileFailed;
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
    _id = Log::addListener([this](LogLevel, std::string_view line) { _lines.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::removeListener(_id); }

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : _lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void assertFailed(const char* expr, const char* file, int line) {
    Log::error(fmt::format("assertion failed: {} ({}:{})", expr, file, line));
    std::abort();
}

}  // namespace engine
