#pragma once
/// The desktop port: an SDL2 window with an OpenGL ES 3.0 context, its input, the renderer, the
/// system browser and PNG screenshots. Main thread only; one window platform at a time.
#include <memory>
#include <string>

#include "engine/app/platform.h"

namespace engine {

struct WindowOptions {
    int width = 0;   ///< pixels; 0 (either) = portrait phone aspect 9 : 19.5 fitted to the desktop
    int height = 0;
    std::string title = "Velmora";
    bool vsync = true;
    bool hidden = false;  ///< offscreen window for tests (nothing shown, everything drawn)
};

/// Opens the window; null (with a log line) when no display or no GL ES 3.0 context is available.
std::unique_ptr<Platform> createWindowPlatform(const WindowOptions& options);

}  // namespace engine
