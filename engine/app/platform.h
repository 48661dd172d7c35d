#pragma once
/// Everything a port supplies to run the engine and the outside services: clock, window events
/// into input, drawing and presenting a frame, sound output, opening an address, screenshots,
/// frame pacing, the display's sleep, vibration, the network connection, loopback datagram
/// sockets, and whether threads run beside the main one. The app going to the background and back
/// arrives with the input (InputState::reportBackground), or through Engine::setPaused where the
/// system tells it between frames (a hidden page). The desktop SDL port, the browser port and the
/// headless port implement it; engine/app/port.h says what else a port supplies.
///
/// Threads and the main-thread hand-over: whatever another thread produces reaches the main
/// thread only through MainThreadQueue, which the engine drains once a frame before update. A
/// port without threads (a page) says so, and services then do their work in that queue's
/// drain instead of on a thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace engine {

class AudioDevice;
class AudioMixer;
class Clock;
class InputState;
class Scene;

/// One vibration: the strengths (0..1) of a controller's low and high motors and how long it
/// lasts (a phone's single motor plays the length).
struct Vibration {
    float low = 0, high = 0;
    std::uint32_t ms = 0;
};

/// A datagram socket bound to the loopback interface, read by one thread at a time.
class DatagramSocket {
public:
    struct Received {
        std::size_t size = 0;  ///< the datagram's whole length (more than the buffer: cut)
        bool fromLoopback = false;
    };
    virtual ~DatagramSocket() = default;
    /// The bound port.
    virtual int port() const = 0;
    /// Waits up to `timeoutMs` for one datagram and copies what fits into `buffer`; nullopt when
    /// none came.
    virtual std::optional<Received> receive(std::span<char> buffer, int timeoutMs) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual const char* name() const = 0;
    virtual Clock& clock() = 0;
    /// Moves window events into input; false once the user asked to close the window.
    virtual bool pollEvents(InputState& input) = 0;
    /// Draws the scene and presents it; headless ports draw nothing.
    virtual void render(Scene& scene) = 0;
    /// Opens the sound output that pulls `mixer` until it is destroyed (before the mixer); null
    /// (with one log line) when there is none: the game then plays silently. `now` is the
    /// clock's time at the call.
    virtual std::unique_ptr<AudioDevice> openAudio(AudioMixer& mixer, double now);
    virtual bool openURL(const std::string& url) = 0;
    /// Writes the next presented frame to a PNG file; false when nothing is drawn.
    virtual bool captureScreenshot(const std::string& path) = 0;
    /// Whether the screenshot asked for last has reached its file.
    virtual bool screenshotWritten() const { return false; }
    /// Whether the device asks for less motion (a browser's prefers-reduced-motion); false where
    /// the port cannot tell.
    virtual bool prefersReducedMotion() const { return false; }
    /// Sleeps as needed to hold the target frame rate (ignored by headless runs).
    virtual void pace(int /*targetFrameRate*/, int /*vSyncCount*/) {}
    /// Keeps the display awake (true) or lets it sleep as the system wants; where the system
    /// refuses, nothing changes.
    virtual void keepScreenOn(bool /*on*/) {}

    /// Plays one vibration; returns what played it ("controller", "vibration"), or null when
    /// nothing here vibrates.
    virtual const char* vibrate(const Vibration& /*vibration*/) { return nullptr; }
    /// The log's words for a device with nothing that vibrates.
    virtual const char* noVibrationNote() const { return "no controller to rumble"; }
    /// Whether the device has a network connection (never the health of one server): by
    /// default, a network interface other than loopback up and running with an IPv4 or IPv6
    /// address, asked afresh each time. Main thread.
    virtual bool hasNetworkConnection() const;
    /// A datagram socket on 127.0.0.1 at `port` (0: a free one); null when it cannot be bound.
    /// Only asked where hasThreads() (a reader waits on it).
    virtual std::unique_ptr<DatagramSocket> bindLoopbackDatagram(int port);
    /// Whether threads run beside the main one (false in a page: see the hand-over above).
    virtual bool hasThreads() const { return true; }

    /// The current engine's port; without an engine, a headless one (a service used on its
    /// own, in tests and tools). Main thread.
    static Platform& current();
};

/// No window: a virtual clock of fixed steps, nothing drawn, addresses only logged, sound mixed
/// into a capture (CaptureAudioDevice) as the clock advances.
class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(double dt = 1.0 / 60.0);
    ~HeadlessPlatform() override;
    const char* name() const override { return "headless"; }
    Clock& clock() override;
    bool pollEvents(InputState&) override { return true; }
    void render(Scene&) override {}
    std::unique_ptr<AudioDevice> openAudio(AudioMixer& mixer, double now) override;
    bool openURL(const std::string& url) override;
    bool captureScreenshot(const std::string& path) override;

private:
    std::unique_ptr<Clock> _clock;
};

}  // namespace engine
