/*
 * Keeps the process-wide application and screen settings in one lazily created state object that
 * the static accessors read and write. Most setters only record a value for other code to poll.
 * Opening links, screenshots, the reduced-motion query and keeping the screen on go to the current
 * engine's platform port, and the calls that return a result give false while there is none. The
 * device id is worked out on first request, then cached. Nothing here takes a lock.
 */
#include "engine/app/application.h"

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include "engine/app/platform.h"
#include "engine/core/current_engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/render/render_scaler.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

struct AppState {
    bool keepAwake = false;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    float renderScale = 0;
    bool startupWork = false;
    bool quit = false;
    std::string deviceIdPath;
    std::string deviceId;
    int width = 1080, height = 2340;
    Rect safeArea{0, 0, 1080, 2340};
    float dpi = 160;
};

// Built on first use, so static initialisers in other source files can call the accessors safely
// in any order.
AppState& app() {
    static AppState s;
    return s;
}

bool validId(const std::string& s) {
    if (s.size() != 32) return false;
    // The cast matters: isxdigit is undefined for a negative char, which a damaged file could
    // supply.
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

RuntimePlatform Application::platform() {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

std::string Application::version() {
    return VELMORA_VERSION;
}
std::string Application::identifier() {
    return "com.velmora.holegame";
}

void Application::setDeviceIdPath(std::string path) {
    app().deviceIdPath = std::move(path);
    // Dropping the cached id makes the next deviceId() read or create the file at the new path.
    app().deviceId.clear();
}

std::string Application::deviceId() {
    auto& s = app();
    if (!s.deviceId.empty()) return s.deviceId;
    if (s.deviceIdPath.empty())
        s.deviceIdPath =
            (fs::path(PreferenceStore::defaultPath()).parent_path() / "device-id").string();
    {
        // The inner scope closes the reader before the same path is reopened for truncation. A
        // missing, short or non-hex id falls through to a new one.
        std::ifstream in(s.deviceIdPath);
        std::string id;
        if (in >> id && validId(id)) return s.deviceId = id;
    }
    std::random_device rd;
    std::string id;
    // Four 32-bit draws, each zero-padded to 8 digits (0x1a2b gives 00001a2b), make the 32
    // characters validId() demands.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", rd());
    std::error_code ec;
    fs::create_directories(fs::path(s.deviceIdPath).parent_path(), ec);
    std::ofstream out(s.deviceIdPath, std::ios::trunc);
    if (!(out << id << '\n'))
        Log::warning(fmt::format("device id not kept: cannot write '{}'", s.deviceIdPath));
    // Cached even when the write failed, so the id stays the same until the process ends or the
    // path is set again.
    return s.deviceId = id;
}

int Application::targetFrameRate() {
    return app().targetFrameRate;
}
void Application::setTargetFrameRate(int fps) {
    app().targetFrameRate = fps;
}
int Application::vSyncCount() {
    return app().vSyncCount;
}
void Application::setVSyncCount(int count) {
    app().vSyncCount = count;
}
float Application::renderScale() {
    return app().renderScale;
}
void Application::setRenderScale(float scale) {
    // Written as a negated range test so that NaN, which fails every comparison, also ends up as
    // 0, like 1.5 would.
    if (!(scale == 0 || (scale >= RenderScaler::kFloor && scale <= 1))) {
        Log::warning(fmt::format("render scale {} is outside [{}, 1]; choosing it automatically",
                                 scale, RenderScaler::kFloor));
        scale = 0;
    }
    app().renderScale = scale;
}

void Application::markStartupWork() {
    app().startupWork = true;
}
bool Application::takeStartupWork() {
    // Reads and clears in one step: several marks before a take are reported once.
    return std::exchange(app().startupWork, false);
}

bool Application::openURL(const std::string& url) {
    Platform* port = CurrentEngine::platform();
    return port && port->openURL(url);
}

bool Application::captureScreenshot(const std::string& path) {
    Platform* port = CurrentEngine::platform();
    return port && port->captureScreenshot(path);
}

bool Application::prefersReducedMotion() {
    Platform* port = CurrentEngine::platform();
    return port && port->prefersReducedMotion();
}

bool Application::screenshotWritten() {
    Platform* port = CurrentEngine::platform();
    return port && port->screenshotWritten();
}

void Application::quit() {
    app().quit = true;
}
bool Application::quitRequested() {
    return app().quit;
}

int Screen::width() {
    return app().width;
}
int Screen::height() {
    return app().height;
}
Rect Screen::safeArea() {
    return app().safeArea;
}
float Screen::dpi() {
    return app().dpi;
}
void Screen::set(int width, int height, Rect safeArea, float dpi) {
    auto& s = app();
    s.width = width;
    s.height = height;
    s.safeArea = safeArea;
    s.dpi = dpi;
}

}  // namespace engine

namespace engine {

bool Screen::keepAwake() {
    return app().keepAwake;
}

void Screen::setKeepAwake(bool on) {
    // Stores the new value and stops if it equals the old one, so the port hears only changes; a
    // first call with false sends nothing.
    if (std::exchange(app().keepAwake, on) == on) return;
    if (Platform* port = CurrentEngine::platform()) port->keepScreenOn(on);
}

}  // namespace engine
