/*
 * Runs the game in an SDL2 window or, when hidden, in a framebuffer of its own. The factory near
 * the end builds the platform and opens it; a failed open gives the caller null. After that a
 * frame passes through pollEvents, which turns SDL events into pointer, key, text and background
 * reports, render, which draws and may read the pixels back, and pace, which waits and feeds the
 * automatic render scale. The drawable size kept by updateSize ties these together: pointer
 * positions, the offscreen buffers and the read-back use it. Positions handed to the engine are in
 * drawable pixels with y growing upwards.
 */
#include "engine/app/window_platform.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/png_file.h"
#include "engine/app/window_presence.h"
#include "engine/audio/sdl_audio_device.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/render_scaler.h"
#include "engine/render/render_stats.h"

namespace engine {
namespace {

// Width over height: multiply a height by it to get the width, divide a width by it to get the
// height.
constexpr float kPhoneAspect = 9.0f / 19.5f;

// Relies on Key listing A to Z and Num0 to Num9 without gaps, in SDL's order: SDLK_c is two after
// SDLK_a and so becomes Key::A + 2. Keys without a counterpart give Unknown, which pollEvents
// drops.
Key mapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(int(Key::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        // Android's back button arrives as this key code, so it acts like Escape.
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F12:
            return Key::F12;
        default:
            return Key::Unknown;
    }
}

// Swaps rows in place from both ends towards the middle, because OpenGL reads rows bottom-up while
// the PNG is written top-down. With h = 5, rows 0 and 4 and rows 1 and 3 change places and row 2
// stays. The buffer must hold w * h * 4 bytes.
void flipRows(std::vector<std::uint8_t>& rgba, int w, int h) {
    const std::size_t row = std::size_t(w) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < h / 2; ++y) {
        auto* a = rgba.data() + std::size_t(y) * row;
        auto* b = rgba.data() + std::size_t(h - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
}

class WindowPlatform final : public Platform {
public:
    // Touches neither SDL nor OpenGL; open does that work and can fail, so no other call should
    // come before it has succeeded.
    explicit WindowPlatform(const WindowOptions& o) : _options(o) {}
    // The order matters: objects that own GL names go while the context still exists, then the
    // context, then its window. Each handle is tested because open may have stopped halfway. SDL
    // counts subsystem starts, so only the ones this object started are ended and other users of
    // SDL keep theirs.
    ~WindowPlatform() override {
        _renderer.reset();
        _counter.reset();
        destroyOffscreen();
        gl::contextLost();
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
        if (_pad) SDL_GameControllerClose(_pad);
        if (_controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open();
    const char* name() const override { return "sdl2-gles3"; }
    Clock& clock() override { return _clock; }
    bool pollEvents(InputState& input) override;
    void render(Scene& scene) override;
    bool openURL(const std::string& url) override;
    std::unique_ptr<AudioDevice> openAudio(AudioMixer& mixer, double) override {
        return openSdlAudio(mixer);
    }
    // Only notes the request; the next render writes the file and sets the flag that
    // screenshotWritten returns. True here therefore does not mean that a file exists. A second
    // request before that render replaces the first.
    bool captureScreenshot(const std::string& path) override {
        _screenshotPath = path;
        _screenshotWritten = false;
        return true;
    }
    bool screenshotWritten() const override { return _screenshotWritten; }
    void pace(int targetFrameRate, int vSyncCount) override;
    void keepScreenOn(bool on) override {
        _keepAwake = on;
        applyScreenSaver();
    }
    /// Rumbles the first attached game controller that can.
    const char* vibrate(const Vibration& v) override;

    // Set through keepFramePixels; while true, render replaces the pixels below on each frame.
    // Switching it off leaves the last kept frame in place.
    bool keepPixels = false;
    FramePixels pixels;

private:
    void updateSize();
    void noteWindowState(std::uint8_t event);
    // The display is held awake only while the game asks for it and the app is in the foreground.
    // Both inputs can change on their own, so keepScreenOn and pollEvents each call this after a
    // change.
    void applyScreenSaver() {
        _keepAwake && !_background ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }
    void makeOffscreen();
    void destroyOffscreen();
    SDL_GameController* controller();
    // Scales window units to drawable pixels and turns y upwards. In a 400 x 800 window with an
    // 800 x 1600 drawable, a click at (100, 50) becomes (200, 1500).
    Vec2 toPixels(float windowX, float windowY) const {
        return {windowX * _pixelScale.x, float(_height) - windowY * _pixelScale.y};
    }

    WindowOptions _options;
    RealClock _clock;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    bool _sdlStarted = false;
    SDL_GameController* _pad = nullptr;  // opened on the first vibration
    bool _controllersStarted = false;
    std::unique_ptr<gl::Renderer> _renderer;
    std::unique_ptr<gl::Renderer> _counter;  // made when fragments are first counted
    int _width = 0, _height = 0;             // drawable pixels
    Vec2 _pixelScale{1, 1};                  // drawable pixels per window unit
    // An _fbo of 0 is also OpenGL's name for the window's own framebuffer, so render can bind it
    // without asking whether the window is hidden.
    GLuint _fbo = 0, _colorRb = 0, _depthRb = 0;
    // The size the offscreen buffers were made for; compared with the drawable size to decide
    // whether they must be rebuilt.
    int _fboW = 0, _fboH = 0;
    std::string _screenshotPath;
    bool _screenshotWritten = false;
    // Means something only while _fingerDown is true.
    SDL_FingerID _finger = 0;
    bool _fingerDown = false;
    // Matches no interval that pace can choose (0 to 4), so the first call always reaches SDL.
    int _swapInterval = -1;
    // When the next frame is due under a frame rate limit. It must stay declared before
    // _frameStart, which is initialised from it.
    std::chrono::steady_clock::time_point _nextFrame = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point _frameStart = _nextFrame;  // end of the last wait
    RenderScaler _scaler;
    WindowPresence _presence;
    bool _background = false;  // as last reported to the engine
    bool _keepAwake = false;
};

bool WindowPlatform::open() {
    // Without this a touch would also arrive as a made-up mouse click and press the pointer twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive as finger events only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(fmt::format("window: no display ({}); run with --headless", SDL_GetError()));
        return false;
    }
    _sdlStarted = true;
    // SDL chooses the window's pixel format and the context's version from these attributes, so
    // they have to be set before the window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int w = _options.width, h = _options.height;
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 1280, 800};
        // A display that cannot tell its usable area is taken as 1280 x 800.
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1280, 800};
        if (w <= 0 && h <= 0) {
            // Start from nine tenths of the usable height: 1280 x 800 gives a window of 332 x 720.
            h = int(float(usable.h) * 0.9f);
            w = int(float(h) * kPhoneAspect + 0.5f);
            // On a narrow display the width decides instead: 300 x 1000 first gives 415 x 900,
            // which is too wide, and ends as 270 x 585.
            if (w > usable.w) {
                w = int(float(usable.w) * 0.9f);
                h = int(float(w) / kPhoneAspect + 0.5f);
            }
        } else if (w <= 0) {
            w = int(float(h) * kPhoneAspect + 0.5f);
        } else {
            h = int(float(w) / kPhoneAspect + 0.5f);
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= _options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!_window) {
        Log::error(fmt::format("window: cannot open a {} x {} window ({})", w, h, SDL_GetError()));
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        Log::error(fmt::format("window: no OpenGL ES 3.0 context ({})", SDL_GetError()));
        return false;
    }
    // The GL calls that follow, from the version strings to the renderer's shaders, act on the
    // current context.
    SDL_GL_MakeCurrent(_window, _context);
    gl::newContext();
    Log::info(fmt::format("window: {} x {} ({} video), {} on {}", w, h, SDL_GetCurrentVideoDriver(),
                          reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    _renderer = std::make_unique<gl::Renderer>();
    if (!_renderer->init()) {
        Log::error("window: the renderer's shaders did not build");
        return false;
    }
    // Sets the first swap interval; a target of -1 means no frame rate limit, so this call does
    // not sleep.
    pace(-1, _options.vsync ? 1 : 0);
    // SDL keeps the display awake by default; the game asks for that only while a level plays.
    keepScreenOn(Screen::keepAwake());
    // Comes after the context is ready because a hidden window creates its framebuffer here. It
    // also gives _width and _height their first real values, which render and the pointer
    // positions need.
    updateSize();
    return true;
}

// Reads the size both in window units and in drawable pixels, which differ on high-density
// displays, and passes the result to Screen. Runs once from open and again on size events.
void WindowPlatform::updateSize() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    const int oldW = _width, oldH = _height;
    SDL_GL_GetDrawableSize(_window, &_width, &_height);
    if (_width != oldW || _height != oldH)
        _scaler.reset(_width, _height);  // the cost of a frame changed
    // A window side reported as 0 gives a scale of 1 instead of a division by zero.
    _pixelScale = {ww > 0 ? float(_width) / float(ww) : 1.0f,
                   wh > 0 ? float(_height) / float(wh) : 1.0f};
    // Stays at 160 when SDL cannot tell the density. A reported value is multiplied by the pixel
    // scale, so 110 with a scale of 2 becomes 220. The display index is kept at 0 or above because
    // SDL returns a negative one on failure.
    float dpi = 160;
    float ddpi = 0;
    if (SDL_GetDisplayDPI(std::max(0, SDL_GetWindowDisplayIndex(_window)), &ddpi, nullptr,
                          nullptr) == 0 &&
        ddpi > 0)
        dpi = ddpi * _pixelScale.x;
    // A desktop window has no notch: the safe area is the whole drawable.
    Screen::set(_width, _height, {0, 0, float(_width), float(_height)}, dpi);
    if (_options.hidden) makeOffscreen();
}

void WindowPlatform::makeOffscreen() {
    // A hidden window may own no pixels: draw into our own framebuffer instead.
    if (_fbo && _fboW == _width && _fboH == _height) return;
    // The storage of a renderbuffer has a fixed size here, so a new drawable size means new
    // buffers.
    destroyOffscreen();
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glGenRenderbuffers(1, &_colorRb);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorRb);
    glGenRenderbuffers(1, &_depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("window: offscreen framebuffer incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _fboW = _width;
    _fboH = _height;
}

// The three names are made and deleted together, so testing _fbo is enough. Setting them to 0
// makes a second call do nothing, as when the destructor follows a rebuild that never happened.
void WindowPlatform::destroyOffscreen() {
    if (!_fbo) return;
    glDeleteFramebuffers(1, &_fbo);
    glDeleteRenderbuffers(1, &_colorRb);
    glDeleteRenderbuffers(1, &_depthRb);
    _fbo = _colorRb = _depthRb = 0;
}

// Empties SDL's queue, then reports a change between foreground and background. Returns false once
// a quit event was seen, though the events queued behind it are still handled.
bool WindowPlatform::pollEvents(InputState& input) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                // One resize can send both events. The second call is harmless for the scaler,
                // which is reset only when the drawable size differs.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    updateSize();
                noteWindowState(e.window.event);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                _presence.setSystemBackground(true);
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                _presence.setSystemBackground(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Clicks that SDL makes out of touches are skipped here as well, since the finger
                // cases below report those.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.pointerPress(toPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.pointerRelease(toPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.pointerMove(toPixels(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
                // Further fingers are ignored until the first one lifts. One that is still down
                // then does not take over; the pointer is pressed again only by a new touch.
                if (!_fingerDown) {  // the first finger only
                    _fingerDown = true;
                    _finger = e.tfinger.fingerId;
                    // Finger positions run from 0 to 1 with y downwards, so they are scaled by the
                    // drawable and not by toPixels: y = 0.25 on a height of 1600 becomes 1200.
                    input.pointerPress(
                        {e.tfinger.x * float(_width), (1.0f - e.tfinger.y) * float(_height)});
                }
                break;
            case SDL_FINGERMOTION:
                if (_fingerDown && e.tfinger.fingerId == _finger)
                    input.pointerMove(
                        {e.tfinger.x * float(_width), (1.0f - e.tfinger.y) * float(_height)});
                break;
            case SDL_FINGERUP:
                if (_fingerDown && e.tfinger.fingerId == _finger) {
                    _fingerDown = false;
                    input.pointerRelease(
                        {e.tfinger.x * float(_width), (1.0f - e.tfinger.y) * float(_height)});
                }
                break;
            case SDL_KEYDOWN:
                if (const Key k = mapKey(e.key.keysym.sym); k != Key::Unknown) {
                    // A held key repeats as a fresh press for editing keys (Backspace in a field).
                    if (e.key.repeat && k == Key::Backspace) input.keyRelease(k);
                    if (!e.key.repeat || k == Key::Backspace) input.keyPress(k);
                }
                break;
            case SDL_KEYUP:
                if (const Key k = mapKey(e.key.keysym.sym); k != Key::Unknown) input.keyRelease(k);
                break;
            case SDL_TEXTINPUT:
                input.typeText(e.text.text);
                break;
            default:
                break;
        }
    }
    // Reported on change only, and also without an event: focus lost a while ago counts now.
    if (const bool background = _presence.background(_clock.now()); background != _background) {
        _background = background;
        input.reportBackground(background);
        applyScreenSaver();
    }
    return open;
}

// Feeds _presence only; the engine hears of a change from the check at the end of pollEvents,
// which runs every time and so also notices when the focus grace runs out.
void WindowPlatform::noteWindowState(std::uint8_t event) {
    switch (event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            _presence.setMinimised(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            _presence.setMinimised(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Only the loss depends on the option: without a reported loss the window goes on
            // counting as focused, so a gain can be passed on regardless.
            if (_options.pauseWhenUnfocused) _presence.setFocused(false, _clock.now());
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _presence.setFocused(true, _clock.now());
            break;
        default:
            break;
    }
}

// Draws the scene into _fbo, reads the pixels back if a screenshot or a kept frame wants them,
// then presents or flushes.
void WindowPlatform::render(Scene& scene) {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // A fixed scale, or the measured choice; offscreen windows (tests, previews) draw at full
    // scale unless one is fixed, so that what they read back does not depend on the machine.
    const float fixed = Application::renderScale();
    gl::Renderer* renderer = _renderer.get();
    // Fragments are counted by a second renderer, built on the first frame that asks for it, so
    // ordinary frames keep using the plain one.
    if (RenderStats::countFragments) {
        if (!_counter) {
            _counter = std::make_unique<gl::Renderer>(true);
            if (!_counter->init()) Log::error("window: the counting renderer did not build");
        }
        renderer = _counter.get();
    }
    // A fixed scale above 0 wins, then full scale for hidden windows, then the scaler's measured
    // choice.
    renderer->setRenderScale(fixed > 0 ? fixed : _options.hidden ? 1.0f : _scaler.scale());
    renderer->render(scene, _width, _height);
    const bool shot = !_screenshotPath.empty();
    if (shot || keepPixels) {
        // The read must come before the swap below: once a frame is presented, the contents of the
        // back buffer are undefined.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
        FramePixels frame;
        frame.width = _width;
        frame.height = _height;
        frame.rgba.resize(std::size_t(_width) * _height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        for (std::size_t i = 3; i < frame.rgba.size(); i += 4)
            frame.rgba[i] = 255;  // the screen is opaque
        if (shot) {
            // Flips a copy, because the same frame may also be kept, and FramePixels promises rows
            // from the bottom up.
            std::vector<std::uint8_t> topDown = frame.rgba;
            flipRows(topDown, _width, _height);
            _screenshotWritten = writePng(_screenshotPath, _width, _height, topDown.data());
            if (_screenshotWritten)
                Log::info(
                    fmt::format("screenshot: {} ({} x {})", _screenshotPath, _width, _height));
            else
                Log::error(fmt::format("screenshot: cannot write '{}'", _screenshotPath));
            // Cleared after a failed write too, so a request is tried once and a failure shows as
            // screenshotWritten staying false.
            _screenshotPath.clear();
        }
        if (keepPixels) pixels = std::move(frame);
    }
    if (_options.hidden)
        glFlush();  // nothing is presented: hand the frame to the driver so work does not pile up
    else
        SDL_GL_SwapWindow(_window);
}

bool WindowPlatform::openURL(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::warning(fmt::format("open url failed: {} ({})", url, SDL_GetError()));
        return false;
    }
    Log::info(fmt::format("open url: {}", url));
    return true;
}

// Picks one of three ways to run: the swap waits for the display, no wait at all, or a sleep until
// the next frame is due. The time between the end of the last wait and this call is the frame's
// work.
void WindowPlatform::pace(int targetFrameRate, int vSyncCount) {
    // As the usual engines do: with vertical sync on, the target frame rate is ignored.
    const bool vsync = _options.vsync && vSyncCount > 0 && !_options.hidden;
    // The interval counts display refreshes per frame: 2 on a 60 Hz display gives 30 frames a
    // second. Counts above 4 are held at 4, and 0 lets the swap return without waiting.
    const int interval = vsync ? std::clamp(vSyncCount, 1, 4) : 0;
    if (interval != _swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        _swapInterval = interval;
    }
    const auto now = std::chrono::steady_clock::now();
    // The automatic render scale learns from the frame's work, the wait excluded; with vertical
    // sync the swap waits for the display, so the work cannot be told apart and it holds still.
    const bool startup = Application::takeStartupWork();
    if (Application::renderScale() == 0 && !_options.hidden && !vsync && !startup) {
        const double busy = std::chrono::duration<double, std::milli>(now - _frameStart).count();
        // The time one frame may take, in milliseconds: 33.3 for a target of 30. Without a target,
        // 60 frames a second are assumed, which gives 16.7.
        const double budget = 1000.0 / double(targetFrameRate > 0 ? targetFrameRate : 60);
        if (_scaler.frame(busy, budget))
            Log::info(fmt::format("render scale {:.2f}: frames take {:.1f} ms of {:.1f}",
                                  _scaler.scale(), _scaler.typicalMs(), budget));
    }
    if (vsync || targetFrameRate <= 0) {
        // Keeps the schedule at the present, so that a limit set later counts from here.
        _nextFrame = _frameStart = now;
        return;
    }
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / double(targetFrameRate)));
    // Counting from the last due time instead of from now keeps the average rate. At 60 frames a
    // second, with frames due at 16.7 and 33.3 ms, one that finishes at 20 ms goes on without
    // sleeping and the next is still due at 33.3 ms.
    _nextFrame += period;
    if (_nextFrame < now - period) _nextFrame = now;  // fell far behind: do not rush to catch up
    if (_nextFrame > now) std::this_thread::sleep_until(_nextFrame);
    _frameStart = std::chrono::steady_clock::now();
}

}  // namespace

// Positions outside the frame, or a frame without pixels, give the clear colour. In a frame 100
// wide, pixel (3, 2) starts at byte (2 * 100 + 3) * 4 = 812.
Color FramePixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || rgba.empty()) return Color::clear();
    const auto* p = &rgba[(std::size_t(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Starts SDL's controller support on first use and returns the open controller, or null. A failed
// start leaves the flag false, so the next call tries again.
SDL_GameController* WindowPlatform::controller() {
    if (!_controllersStarted) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
        _controllersStarted = true;
    }
    // An unplugged controller is closed first, which lets the search below pick another one in the
    // same call.
    if (_pad && !SDL_GameControllerGetAttached(_pad)) {
        SDL_GameControllerClose(_pad);
        _pad = nullptr;
    }
    // Stops at the first controller that opens; one that fails to open leaves _pad null and the
    // search goes on.
    for (int i = 0; !_pad && i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) _pad = SDL_GameControllerOpen(i);
    return _pad;
}

const char* WindowPlatform::vibrate(const Vibration& v) {
    const auto motor = [](float strength) {
        // Maps 0 to 1 onto SDL's 16-bit range, cutting off the fraction: 0.5 becomes 32767. The
        // clamp keeps strengths outside the range from overflowing the conversion.
        return static_cast<std::uint16_t>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    };
    SDL_GameController* pad = controller();
    // No controller and a refused rumble end the same way, with null; success returns a string
    // literal that the caller must not free.
    if (!pad || SDL_GameControllerRumble(pad, motor(v.low), motor(v.high), v.ms) != 0)
        return nullptr;
    return "controller";
}

std::unique_ptr<Platform> createWindowPlatform(const WindowOptions& options) {
    auto p = std::make_unique<WindowPlatform>(options);
    // Returning null destroys the half-opened platform, whose destructor releases whatever open
    // had already made.
    if (!p->open()) return nullptr;
    return p;
}

void keepFramePixels(Platform& platform, bool keep) {
    // The cast gives null for any other platform, and the call then does nothing.
    if (auto* w = dynamic_cast<WindowPlatform*>(&platform)) w->keepPixels = keep;
}

const FramePixels* lastFramePixels(const Platform& platform) {
    const auto* w = dynamic_cast<const WindowPlatform*>(&platform);
    // The pointer refers to a member of the platform: it is valid only as long as the platform
    // lives, and the next kept frame overwrites what it shows.
    return w && !w->pixels.empty() ? &w->pixels : nullptr;
}

}  // namespace engine
