#pragma once
/// The program's options (see usage() or `velmora --help`).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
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
    std::vector<std::string> extra;         // options the game's own modes read
};

/// Parses argv; on a bad option returns nullopt and fills error.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* usage();

}  // namespace app
