/*
 * Turns asset paths into files below one root folder: loadText and exists both go through resolve,
 * which checks the path before it touches the disk. The root is shared by the whole program and
 * searched for on first use, unless setRoot came first.
 */
#include "engine/assets/assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string& rootSlot() {
    static std::string r;
    return r;
}

std::string findRoot() {
    if (const char* env = std::getenv("VELMORA_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Looks beside the program, then one folder up; a folder counts only if it contains
        // Levels.
        for (const fs::path& candidate :
             {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"})
            if (fs::is_directory(candidate / "Levels", ec)) return candidate.string();
    }
    return VELMORA_ASSETS_DIR;
}

std::optional<fs::path> resolve(std::string_view path) {
    if (!Assets::isSafePath(path)) return std::nullopt;
    const fs::path base = fs::path(Assets::root()) / fs::path(std::string(path));
    std::error_code ec;
    // The exact name wins over the one with .txt added.
    for (const fs::path& p : {base, fs::path(base.string() + ".txt")})
        if (fs::is_regular_file(p, ec)) return p;
    return std::nullopt;
}

}  // namespace

const std::string& Assets::root() {
    if (rootSlot().empty()) rootSlot() = findRoot();
    return rootSlot();
}

void Assets::setRoot(std::string root) {
    // An empty string makes the next root() call search again.
    rootSlot() = std::move(root);
}

bool Assets::isSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Compares whole pieces between slashes, so a/../b is refused while a..b passes.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view piece = path.substr(start, end - start);
        if (piece == ".." || piece == ".") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Assets::loadText(std::string_view path) {
    const auto file = resolve(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Assets::exists(std::string_view path) {
    return resolve(path).has_value();
}

}  // namespace engine
