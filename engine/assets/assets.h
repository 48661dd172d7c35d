#pragma once
/// Text assets by path under the assets folder ("Levels/12" reads assets/Levels/12.txt, or the
/// file named exactly so). A path that could leave the folder (absolute, "..", a back-slash, a
/// NUL byte, empty) is refused and reads as a missing asset.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Assets {
public:
    /// The assets folder: $VELMORA_ASSETS, else the folder next to the program, else the source
    /// tree's (for runs from a build directory).
    static const std::string& root();
    static void setRoot(std::string root);
    static bool isSafePath(std::string_view path);
    static std::optional<std::string> loadText(std::string_view path);
    static bool exists(std::string_view path);
};

}  // namespace engine
