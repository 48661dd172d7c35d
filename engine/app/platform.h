#pragma once
/// Everything a port supplies to run the engine: clock, window events into input, drawing and
/// presenting a frame, opening an address, screenshots and frame pacing. The desktop SDL port and
/// the headless port implement it; a phone or browser port would too.
#include <memory>
#include <string>

namespace engine {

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

/// No window: a virtual clock of fixed steps, nothing drawn, addresses only logged.
class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(double dt = 1.0 / 60.0);
    ~HeadlessPlatform() override;
    const char* name() const override { return "headless"; }
    Clock& clock() override;
    bool pollEvents(InputState&) override { return true; }
    void render(Scene&) override {}
    bool openURL(const std::string& url) override;
    bool captureScreenshot(const std::string& path) override;

private:
    std::unique_ptr<Clock> _clock;
};

}  // namespace engine
