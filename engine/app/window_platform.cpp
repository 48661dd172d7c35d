#include "engine/app/window_platform.h"

#include "engine/core/log.h"

namespace engine {

std::unique_ptr<Platform> createWindowPlatform(const WindowOptions&) {
    Log::error("window platform not built yet; run with --headless");
    return nullptr;
}

}  // namespace engine
