#pragma once
/// The engine log: plain lines to stderr, optionally a file, and any number of listeners
/// (the trace and tests capture lines through them). Every line is written escaped (see
/// escaped()), so text from outside cannot act on a terminal or forge a line. Main thread
/// unless noted.
#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void write(LogLevel level, std::string_view line);
    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }

    /// Adds a listener; returns an id for removeListener.
    static int addListener(Listener listener);
    static void removeListener(int id);
    /// Lines also go to this file (appended); false when it cannot be opened. A line that
    /// cannot be written is reported once on stderr.
    static bool setFile(const std::string& path);
    /// Closes the file; false when any line since it was opened did not reach it.
    static bool closeFile();
    static void setEchoToStderr(bool echo);
    /// The line as it is written: control characters (C0, DEL, C1) and bytes that are not
    /// UTF-8 become \n, \r, \t or \xNN; other text is kept as it is.
    static std::string escaped(std::string_view line);
};

/// Collects log lines while alive: for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return _lines; }
    bool contains(std::string_view fragment) const;
    void clear() { _lines.clear(); }

private:
    int _id;
    std::vector<std::string> _lines;
};

/// Programmer errors go through one handler: logs and aborts.
[[noreturn]] void assertFailed(const char* expr, const char* file, int line);

}  // namespace engine

#define ENGINE_ASSERT(expr) ((expr) ? (void)0 : ::engine::assertFailed(#expr, __FILE__, __LINE__))
