#pragma once
/// The desktop port: an SDL2 window with an OpenGL ES 3.0 context, its input, the renderer, the
/// system browser and PNG screenshots. Main thread only; one window platform at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/platform.h"
#include "engine/core/math.h"

namespace engine {

struct WindowOptions {
    int width = 0;  ///< pixels; 0 (either) = portrait phone aspect 9 : 19.5 fitted to the desktop
    int height = 0;
    std::string title = "Velmora";
    bool vsync = true;
    bool hidden = false;  ///< offscreen window for tests (nothing shown, everything drawn)
    /// Focus lost for a while sends the app to the background. Off for runs that play by
    /// themselves (watching the autoplayer, a screenshot after N frames): another window taking
    /// the focus must not stop them.
    bool pauseWhenUnfocused = true;
};

/// Opens the window; null (with a log line) when no display or no GL ES 3.0 context is available.
std::unique_ptr<Platform> createWindowPlatform(const WindowOptions& options);

/// Pixels of a drawn frame: RGBA8, rows bottom-up (pixel (0, 0) is the lower-left corner).
struct FramePixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Color at(int x, int y) const;
    bool empty() const { return rgba.empty(); }
};

/// Tests and tools: from now on the window platform reads every frame it draws back into memory
/// (slow; off by default). No effect on other platforms.
void keepFramePixels(Platform& platform, bool keep = true);
/// The last frame read back (null for other platforms or before the first kept frame).
const FramePixels* lastFramePixels(const Platform& platform);

}  // namespace engine
