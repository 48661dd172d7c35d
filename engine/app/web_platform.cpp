#include "engine/app/web_platform.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

// Debian's libstb is a desktop library: the web build compiles the stb parts it uses here.
// clang-format off
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/application.h"
#include "engine/audio/web_audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/render_scaler.h"

// The page's side of the port, in web_platform.js (given to the linker as a JavaScript library).
extern "C" {
void velmora_safe_insets(float* out);
int velmora_reduced_motion();
int velmora_vibrate(int ms);
int velmora_online();
int velmora_open_tab(const char* url);
void velmora_take_store_lock();
void velmora_mount_storage(const char* dir);
void velmora_persist_storage();
void velmora_watch_app_life();
void velmora_wake_lock(int on);
}

namespace {
void (*storageReady)() = nullptr;
const char* storageDir = nullptr;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_storage_ready() {
    if (auto ready = std::exchange(storageReady, nullptr)) ready();
}

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_app_background(int hidden) {
    if (engine::Engine::hasCurrent()) engine::Engine::current().setPaused(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_store_lock_granted() {
    if (const char* dir = std::exchange(storageDir, nullptr)) velmora_mount_storage(dir);
}

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

struct PointerEvent {
    enum Kind { Press, Move, Release } kind;
    Vec2 css;  // CSS pixels from the canvas's top-left corner
};

Key mapKey(std::string_view k) {
    if (k.size() == 1) {
        const char c = k[0];
        if (c >= 'a' && c <= 'z') return static_cast<Key>(int(Key::A) + (c - 'a'));
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(int(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(int(Key::Num0) + (c - '0'));
        if (c == ' ') return Key::Space;
    }
    static constexpr std::pair<std::string_view, Key> named[] = {
        {"Escape", Key::Escape},       {"GoBack", Key::Escape}, {"Enter", Key::Return},
        {"Backspace", Key::Backspace}, {"Tab", Key::Tab},       {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},    {"ArrowUp", Key::Up},    {"ArrowDown", Key::Down},
        {"Delete", Key::Delete},       {"F1", Key::F1},         {"F12", Key::F12},
    };
    for (const auto& [name, key] : named)
        if (k == name) return key;
    return Key::Unknown;
}

// One character typed: a key value of a single code point (named keys are whole words).
bool isTypedCharacter(std::string_view k) {
    if (k.empty()) return false;
    const auto lead = static_cast<unsigned char>(k[0]);
    const std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return k.size() == len && lead >= 0x20;
}

class WebPlatform;
WebPlatform* g_web = nullptr;  // the open page's port, for the page's own events

class WebPlatform final : public Platform {
public:
    explicit WebPlatform(bool uncapped) : _uncapped(uncapped) {}
    ~WebPlatform() override {
        if (g_web == this) g_web = nullptr;
        unlisten();
        _renderer.reset();
        gl::contextLost();
        if (_context) emscripten_webgl_destroy_context(_context);
    }

    bool open();
    const char* name() const override { return "web-webgl2"; }
    Clock& clock() override { return _clock; }
    bool pollEvents(InputState& input) override;
    void render(Scene& scene) override;
    bool openURL(const std::string& url) override;
    std::unique_ptr<AudioDevice> openAudio(AudioMixer& mixer, double) override {
        return openWebAudio(mixer);
    }
    bool captureScreenshot(const std::string& path) override {
        _screenshotPath = path;
        return true;
    }
    void pace(int targetFrameRate, int vSyncCount) override;
    void keepScreenOn(bool on) override { velmora_wake_lock(on ? 1 : 0); }
    /// The phone's back: a press of the back key now, its release in the next frame.
    void backPressed() { _backPressed = true; }
    bool prefersReducedMotion() const override { return velmora_reduced_motion() != 0; }
    const char* vibrate(const Vibration& v) override {
        return velmora_vibrate(int(v.ms)) ? "vibration" : nullptr;
    }
    const char* noVibrationNote() const override { return "this browser cannot vibrate"; }
    /// The browser's own answer.
    bool hasNetworkConnection() const override { return velmora_online() != 0; }
    /// A page can neither run a thread nor listen on a port.
    bool hasThreads() const override { return false; }
    std::unique_ptr<DatagramSocket> bindLoopbackDatagram(int) override { return nullptr; }

private:
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
        static_cast<WebPlatform*>(self)->_sizeChanged = true;
        return EM_FALSE;
    }
    static EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent*, void* self) {
        static_cast<WebPlatform*>(self)->_sizeChanged = true;
        return EM_FALSE;
    }
    void listen();
    void unlisten();
    void updateSize();
    void writeScreenshot();
    /// The render scale of the frame: a fixed one, else the measured choice.
    void applyRenderScale();
    /// Before drawing, waits for the GPU to finish the last frame, so that a busy GPU slows the
    /// frame (and shows in its busy time) instead of costing whole display refreshes, and frames
    /// never queue up behind it.
    void waitForLastFrame();
    /// Feeds the frame's busy time (from the callback's start to the end of its work, the GPU's
    /// part included) to the render scaler.
    void measureFrame(int targetFrameRate);
    Vec2 toPixels(Vec2 css) const { return {css.x * _scale.x, float(_height) - css.y * _scale.y}; }

    RealClock _clock;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    std::unique_ptr<gl::Renderer> _renderer;
    int _width = 0, _height = 0;  // drawing-buffer pixels
    double _cssWidth = 0, _cssHeight = 0;
    Vec2 _scale{1, 1};  // drawing-buffer pixels per CSS pixel
    bool _sizeChanged = true;
    std::vector<PointerEvent> _pointer;
    std::vector<std::pair<Key, bool>> _keys;  // key, pressed
    std::string _text;
    long _finger = -1;  // identifier of the finger that drives the pointer, -1 when none
    bool _mouseDown = false;
    std::string _screenshotPath;
    bool _uncapped;
    int _timingMode = -1, _timingValue = -1;
    RenderScaler _scaler;
    double _frameStart = 0;  // ms on the page's clock
    bool _backPressed = false, _backReleasing = false;
};

bool WebPlatform::open() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The renderer uses WebGL 2 itself and no extension: enabling them all costs a round trip to
    // the GPU process each, up to 0.1 s of the page's start on a busy machine.
    attrs.enableExtensionsByDefault = EM_FALSE;
    _context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (_context <= 0) {
        Log::error(
            fmt::format("web: this browser gives no WebGL 2 context (error {})", int(_context)));
        _context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(_context);
    gl::newContext();
    Log::info(fmt::format("web: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    _renderer = std::make_unique<gl::Renderer>();
    if (!_renderer->init()) {
        Log::error("web: the renderer's shaders did not build");
        return false;
    }
    listen();
    velmora_watch_app_life();
    keepScreenOn(Screen::keepAwake());
    g_web = this;
    updateSize();
    return true;
}

void WebPlatform::listen() {
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResize);
    emscripten_set_orientationchange_callback(this, EM_TRUE, onOrientation);
}

void WebPlatform::unlisten() {
    emscripten_html5_remove_all_event_listeners();
}

void WebPlatform::updateSize() {
    _sizeChanged = false;
    emscripten_get_element_css_size(kCanvas, &_cssWidth, &_cssHeight);
    // The canvas has the device's own pixels, so that the interface and text are as sharp as the
    // screen; the 3D pass chooses its own fraction of them (the render scaler).
    const double reported = emscripten_get_device_pixel_ratio();
    const double ratio = reported > 0 ? reported : 1.0;
    const int w = std::max(1, int(std::lround(_cssWidth * ratio)));
    const int h = std::max(1, int(std::lround(_cssHeight * ratio)));
    if (w != _width || h != _height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        _scaler.reset(w, h);  // the cost of a frame changed
    }
    _width = w;
    _height = h;
    _scale = {_cssWidth > 0 ? float(w / _cssWidth) : 1.0f,
              _cssHeight > 0 ? float(h / _cssHeight) : 1.0f};
    float inset[4];  // top, right, bottom, left in CSS pixels
    velmora_safe_insets(inset);
    const float left = inset[3] * _scale.x, right = inset[1] * _scale.x;
    const float top = inset[0] * _scale.y, bottom = inset[2] * _scale.y;
    const Rect safe{left, bottom, std::max(1.0f, float(w) - left - right),
                    std::max(1.0f, float(h) - top - bottom)};
    // CSS pixels are 1/96 inch by definition.
    Screen::set(w, h, safe, float(96.0 * ratio));
}

EM_BOOL WebPlatform::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 at{float(t.targetX), float(t.targetY)};
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (p._finger < 0) {  // the first finger only
                p._finger = t.identifier;
                p._pointer.push_back({PointerEvent::Press, at});
            }
        } else if (t.identifier == p._finger) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                p._pointer.push_back({PointerEvent::Move, at});
            } else {
                p._finger = -1;
                p._pointer.push_back({PointerEvent::Release, at});
            }
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL WebPlatform::onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    if (p._finger >= 0) return EM_FALSE;  // a finger drives the pointer
    // The canvas sits at the viewport's origin, so page positions are canvas positions; moves and
    // the release are followed outside the canvas too, so a drag that leaves it still ends.
    const Vec2 at{float(e->clientX), float(e->clientY)};
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            p._mouseDown = true;
            p._pointer.push_back({PointerEvent::Press, at});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            p._pointer.push_back({PointerEvent::Move, at});
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || !p._mouseDown) return EM_FALSE;
            p._mouseDown = false;
            p._pointer.push_back({PointerEvent::Release, at});
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL WebPlatform::onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    const std::string_view key(e->key);
    const Key k = mapKey(key);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (k != Key::Unknown) {
        // A held key repeats as a fresh press for editing keys (Backspace in a field).
        if (down && e->repeat && k == Key::Backspace) p._keys.push_back({k, false});
        if (!down || !e->repeat || k == Key::Backspace) p._keys.push_back({k, down});
    }
    if (down && !e->ctrlKey && !e->metaKey && !e->altKey && isTypedCharacter(key)) p._text += key;
    // The browser keeps its own shortcuts; the keys the game uses go to the game alone.
    return k != Key::Unknown && !e->ctrlKey && !e->metaKey;
}

bool WebPlatform::pollEvents(InputState& input) {
    _frameStart = emscripten_get_now();
    if (_sizeChanged) updateSize();
    if (std::exchange(_backReleasing, false)) input.keyRelease(Key::Escape);
    if (std::exchange(_backPressed, false)) {
        input.keyPress(Key::Escape);
        _backReleasing = true;
    }
    for (const PointerEvent& e : _pointer) {
        const Vec2 at = toPixels(e.css);
        switch (e.kind) {
            case PointerEvent::Press:
                input.pointerPress(at);
                break;
            case PointerEvent::Move:
                input.pointerMove(at);
                break;
            case PointerEvent::Release:
                input.pointerRelease(at);
                break;
        }
    }
    _pointer.clear();
    for (const auto& [k, down] : _keys) down ? input.keyPress(k) : input.keyRelease(k);
    _keys.clear();
    if (!_text.empty()) input.typeText(_text);
    _text.clear();
    return true;  // a page is closed by the browser, never by the game's loop
}

void WebPlatform::render(Scene& scene) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    applyRenderScale();
    waitForLastFrame();
    _renderer->render(scene, _width, _height);
    if (!_screenshotPath.empty()) writeScreenshot();
}

void WebPlatform::applyRenderScale() {
    const float fixed = Application::renderScale();
    _renderer->setRenderScale(fixed > 0 ? fixed : _scaler.scale());
}

void WebPlatform::waitForLastFrame() {
    // Measured against skipping the display refreshes while a fence says the GPU is still busy:
    // waiting gave more frames (a skipped refresh loses a whole period, a wait only what is
    // left of the GPU's work), and waiting here, after the frame's update ran beside the GPU's
    // work on the last one, more than waiting at the end of each frame. WebGL cannot wait on a
    // fence; reading a pixel back waits.
    std::uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

void WebPlatform::measureFrame(int targetFrameRate) {
    if (Application::takeStartupWork() || Application::renderScale() != 0 || _frameStart <= 0)
        return;
    const double busy = emscripten_get_now() - _frameStart;
    const double budget = 1000.0 / double(targetFrameRate > 0 ? targetFrameRate : 60);
    if (_scaler.frame(busy, budget))
        Log::info(fmt::format("render scale {:.2f}: frames take {:.1f} ms of {:.1f}",
                              _scaler.scale(), _scaler.typicalMs(), budget));
}

void WebPlatform::writeScreenshot() {
    // Read back before the browser presents the frame; written to the page's file system.
    std::vector<std::uint8_t> rgba(std::size_t(_width) * _height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    stbi_flip_vertically_on_write(1);
    if (stbi_write_png(_screenshotPath.c_str(), _width, _height, 4, rgba.data(), _width * 4))
        Log::info(fmt::format("screenshot: {} ({} x {})", _screenshotPath, _width, _height));
    else
        Log::error(fmt::format("screenshot: cannot write '{}'", _screenshotPath));
    _screenshotPath.clear();
}

bool WebPlatform::openURL(const std::string& url) {
    // Only web addresses: a javascript: or data: address would run inside this page's origin.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::warning(fmt::format("open url refused (not a web address): {}", url));
        return false;
    }
    if (!velmora_open_tab(url.c_str())) {
        Log::warning(fmt::format("open url failed: {} (the browser blocked the new tab)", url));
        return false;
    }
    Log::info(fmt::format("open url: {}", url));
    return true;
}

void WebPlatform::pace(int targetFrameRate, int vSyncCount) {
    measureFrame(targetFrameRate);
    // The browser paces the frames: every vSyncCount-th display refresh, or a timer at the target
    // rate with vertical sync off, as the desktop port does.
    if (_uncapped) return;
    int mode = EM_TIMING_RAF, value = std::clamp(vSyncCount, 1, 4);
    if (vSyncCount <= 0 && targetFrameRate > 0) {
        mode = EM_TIMING_SETTIMEOUT;
        value = std::max(1, 1000 / targetFrameRate);
    }
    if (mode == _timingMode && value == _timingValue) return;
    if (emscripten_set_main_loop_timing(mode, value) == 0) {
        _timingMode = mode;
        _timingValue = value;
    }
}

}  // namespace

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_back_pressed() {
    if (engine::g_web) engine::g_web->backPressed();
}

namespace engine {

std::unique_ptr<Platform> createWebPlatform(bool uncapped) {
    auto p = std::make_unique<WebPlatform>(uncapped);
    if (!p->open()) return nullptr;
    return p;
}

void mountWebStorage(const char* dir, void (*ready)()) {
    storageReady = ready;
    storageDir = dir;
    velmora_take_store_lock();
}

void persistWebStorage() {
    velmora_persist_storage();
}

}  // namespace engine
