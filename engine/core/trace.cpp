/*
 * Writes trace lines to one process-wide file, held with its failure flag in a single TraceState.
 * open starts the file and subscribes to the log, so log lines pass through emit like direct
 * calls. emit stamps each line with the current frame and time, and close unsubscribes and reports
 * whether the writes succeeded.
 */
#include "engine/core/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
struct TraceState {
    std::mutex mutex;
    FILE* file = nullptr;
    std::string path;
    bool failed = false;
    int logListener = 0;
};
TraceState& state() {
    static TraceState s;
    return s;
}
}  // namespace

bool Trace::open(const std::string& path) {
    close();
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.file = std::fopen(path.c_str(), "w");
        s.path = path;
        s.failed = false;
        if (!s.file) return false;
    }
    // Subscribing waits until the lock is released, because the listener calls emit, which takes
    // the same non-recursive mutex.
    s.logListener = Log::addListener([](LogLevel level, std::string_view line) {
        emit("log",
             level == LogLevel::Error     ? "error"
             : level == LogLevel::Warning ? "warning"
                                          : "info",
             std::string(line));
    });
    return true;
}

bool Trace::close() {
    auto& s = state();
    if (s.logListener) Log::removeListener(s.logListener);
    s.logListener = 0;
    std::lock_guard lock(s.mutex);
    const bool closed = !s.file || std::fclose(s.file) == 0;
    s.file = nullptr;
    const bool ok = closed && !s.failed;
    s.failed = false;
    return ok;
}

bool Trace::enabled() {
    return state().file != nullptr;
}

void Trace::emit(std::string_view kind, std::string_view name, const nlohmann::json& data) {
    auto& s = state();
    if (!s.file) return;
    const auto& t = Time::state();
    nlohmann::ordered_json line = {{"frame", t.frameCount},
                                   {"time", std::round(t.time * 1e4) / 1e4},
                                   {"kind", kind},
                                   {"name", name},
                                   {"data", data}};
    // Invalid UTF-8 in a string is replaced rather than making dump throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(s.mutex);
    if (!s.file || s.failed) return;
    std::fprintf(s.file, "%s\n", text.c_str());
    // Flushing per line exposes a write error at once; the flag then stops later writes and makes
    // close return false. The message goes to stderr, since Log would re-enter emit while the
    // mutex is held.
    if (std::fflush(s.file) != 0 || std::ferror(s.file)) {
        s.failed = true;
        std::fprintf(stderr, "error: cannot write the trace file '%s': %s\n", s.path.c_str(),
                     std::strerror(errno));
    }
}

}  // namespace engine
