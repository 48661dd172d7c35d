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
    /// Those below kFloor are for large screens only.
    static constexpr std::array<float, 9> kLevels{1.0f,  0.9f, 0.8f,  0.72f, 0.64f,
                                                  0.57f, 0.5f, 0.45f, 0.4f};
    /// The lowest scale of any screen, and of a scale fixed by hand.
    static constexpr float kFloor = 0.5f;
    /// Below kFloor the 3D pass keeps at least this many pixels across the screen's short side:
    /// a 1080-wide phone at 0.4 still draws the world as finely as a 540-wide one at 0.8.
    static constexpr int kLeastWorldPixels = 432;
    static constexpr int kFloorLevel = 6;
    static_assert(kLevels[kFloorLevel] == kFloor);
    /// Frames measured per decision.
    static constexpr int kWindow = 30;

    /// The scale to draw the world at now.
    float scale() const { return kLevels[std::size_t(_level)]; }
    /// One frame's busy time (work only, not the wait for the next frame) against the budget of
    /// a frame at the target rate. Returns true when the scale changed.
    bool frame(double busyMs, double budgetMs);
    /// The median busy time of the last measuring window (0 before the first).
    double typicalMs() const { return _typical; }
    /// Back to full sharpness with no history (a fixed scale given up), the screen kept.
    void reset();
    /// The same for a new screen of width x height pixels; until one is given, the scale
    /// stops at kFloor.
    void reset(int width, int height);

private:
    int _level = 0;
    int _lowest = kFloorLevel;  // the last level this screen may use
    double _typical = 0;
    int _settle = 0;  // frames to ignore after a change
    std::vector<double> _window;
    int _framesSinceUp = 0;  // since the last step up; large when none is recent
    int _upBlocked = 0;      // frames before the next step up may be tried
    int _backoff = 0;        // length of the next block, doubled by every undone step up
};

}  // namespace engine
