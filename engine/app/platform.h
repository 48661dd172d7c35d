#pragma once
/// Everything a port supplies to run the engine: clock, window events into input, drawing and
/// presenting a frame, sound output, opening an address, screenshots and frame pacing. The
/// desktop SDL port, the browser port and the headless port implement it.
#include <memory>
#include <string>

namespace engine {

class AudioDevice;
class AudioMixer;
class Clock;
class InputState;
class Scene;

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
