#pragma once
/// Chooses the resolution of the 3D pass from the measured frame time, as phone games do: the
/// world is drawn at a fraction of the screen's size and upscaled, the interface stays native.
/// Steps down a level when frames run over the budget, up only when the level above is
/// predicted to fit with room to spare, and after a step up that had to be undone it waits
/// ever longer before trying again, so the scale never oscillates.
#include <array>
#include <vector>

namespace engine {

class RenderScaler {
public:
    /// The levels, sharpest first; each draws about a fifth fewer pixels than the one above.
    static constexpr std::array<float, 7> kLevels{1.0f, 0.9f, 0.8f, 0.72f, 0.64f, 0.57f, 0.5f};
    static constexpr float kFloor = kLevels.back();
    /// Frames measured per decision.
    static constexpr int kWindow = 30;

    /// The scale to draw the world at now.
    float scale() const { return kLevels[std::size_t(_level)]; }
    /// One frame's busy time (work only, not the wait for the next frame) against the budget of
    /// a frame at the target rate. Returns true when the scale changed.
    bool frame(double busyMs, double budgetMs);
    /// The median busy time of the last measuring window (0 before the first).
    double typicalMs() const { return _typical; }
    /// Back to full sharpness with no history (a new screen size, a fixed scale given up).
    void reset();

private:
    int _level = 0;
    double _typical = 0;
    int _settle = 0;  // frames to ignore after a change
    std::vector<double> _window;
    int _framesSinceUp = 0;  // since the last step up; large when none is recent
    int _upBlocked = 0;      // frames before the next step up may be tried
    int _backoff = 0;        // length of the next block, doubled by every undone step up
};

}  // namespace engine
