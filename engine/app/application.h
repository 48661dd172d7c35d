#pragma once
/// Facts about the running application and the screen, and the services of the window
/// (open an address, screenshot). The platform port fills them in; headless runs set them by
/// options.
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, WebGL };

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

class Application {
public:
    static RuntimePlatform platform();
    static bool isAndroid() { return platform() == RuntimePlatform::Android; }
    static std::string version();
    static std::string identifier();
    /// App-scoped random id created on first use and kept on disk (never a hardware serial).
    static std::string deviceId();
    static void setDeviceIdPath(std::string path);
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static int vSyncCount();
    static void setVSyncCount(int count);
    /// Resolution of the 3D pass as a share of the screen's: 0 chooses it from the measured
    /// frame time (the default), a value in [0.5, 1] fixes it (1: full sharpness). The
    /// interface is always drawn at the screen's own resolution.
    static float renderScale();
    static void setRenderScale(float scale);
    /// Marks the frame under way as carrying start-up work (the sounds being made, say): the
    /// automatic render scale does not learn from it, so a launch does not read as a slow
    /// machine.
    static void markStartupWork();
    /// Whether the frame under way was marked, clearing the mark (the platform, as it paces).
    static bool takeStartupWork();
    /// Opens an address in the system browser; false when the platform cannot.
    static bool openURL(const std::string& url);
    /// Writes the next rendered frame to a PNG file; false when nothing can be drawn.
    static bool captureScreenshot(const std::string& path);
    /// Whether the screenshot asked for last has reached its file.
    static bool screenshotWritten();
    static void quit();
    static bool quitRequested();
    /// Whether the device asks for less motion; false without an engine or where unknown.
    static bool prefersReducedMotion();
};

class Screen {
public:
    static int width();
    static int height();
    /// Area free of notches and rounded corners, in pixels, origin bottom-left.
    static Rect safeArea();
    static float dpi();
    static void set(int width, int height, Rect safeArea, float dpi = 160);
    /// Keeps the display from dimming and locking (while a level plays); the platform lets go
    /// of it while the app is in the background and takes it again on return.
    static bool keepAwake();
    static void setKeepAwake(bool on);
};

}  // namespace engine
