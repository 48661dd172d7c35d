#pragma once
/// The program's options. One table in command_line.cpp is the parser, `velmora --help` and
/// docs/command-line.md (`velmora --help-markdown`), so the three cannot drift.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool helpMarkdown = false;
    bool headless = false;
    std::string cloudUrl;       // empty: environment, preference or the embedded tree
    bool offline = false;       // force the reachability signal off
    std::optional<int> adFill;  // percent of test advertisement loads that succeed
    std::uint64_t frames = 0;   // 0: until the window closes (headless: 600)
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::string prefsPath;  // empty: the user's data directory
    std::string inputPath;
    std::string tracePath;
    std::string soundCapturePath;
    std::string logPath;
    std::string scene;  // empty: build index 0
    int width = 0, height = 0;
    std::optional<std::string> safeArea;  // "x,y,w,h" in pixels
    std::string screenshotPath;
    std::string overdrawPath;
    std::optional<float> renderScale;       // 0: automatic; unset: the stored setting
    bool admin = false;                     // --admin, only in a build made with VELMORA_ADMIN
    std::vector<std::string> prefsCommand;  // `velmora prefs ...`
    int prefsWaitMs = 2000;                 // how long `velmora prefs` waits for a busy store
    std::vector<std::string> extra;         // options the game's own modes read
};

/// Parses argv; on a bad option returns nullopt and fills error.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error);
/// `velmora --help`.
std::string usage();
/// docs/command-line.md.
std::string usageMarkdown();
/// The forms of `velmora prefs`, for its own usage line.
const char* prefsSynopsis();

}  // namespace app
