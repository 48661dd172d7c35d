#pragma once
/// The run trace: JSON lines {"frame","time","kind","name","data"} for every game event raised,
/// log line and scene load, written when a trace file is open (velmora --trace FILE).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class Trace {
public:
    /// False when the file cannot be created.
    static bool open(const std::string& path);
    /// Closes the file; false when any line did not reach it (a failed write is also reported
    /// once on stderr when it happens).
    static bool close();
    static bool enabled();
    /// kind: "event", "log", "scene", "ui", ...; data: any JSON value.
    static void emit(std::string_view kind, std::string_view name, const nlohmann::json& data = {});
};

}  // namespace engine
