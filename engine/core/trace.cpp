#include "engine/core/trace.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
struct TraceState {
    std::mutex mutex;
    FILE* file = nullptr;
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
        if (!s.file) return false;
    }
    s.logListener = Log::addListener([](LogLevel level, std::string_view line) {
        emit("log", level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info",
             std::string(line));
    });
    return true;
}

void Trace::close() {
    auto& s = state();
    if (s.logListener) Log::removeListener(s.logListener);
    s.logListener = 0;
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

bool Trace::enabled() { return state().file != nullptr; }

void Trace::emit(std::string_view kind, std::string_view name, const nlohmann::json& data) {
    auto& s = state();
    if (!s.file) return;
    const auto& t = Time::state();
    nlohmann::ordered_json line = {{"frame", t.frameCount},
                           {"time", std::round(t.time * 1e4) / 1e4},
                           {"kind", kind},
                           {"name", name},
                           {"data", data}};
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(s.mutex);
    if (!s.file) return;
    std::fprintf(s.file, "%s\n", text.c_str());
    std::fflush(s.file);
}

}  // namespace engine
