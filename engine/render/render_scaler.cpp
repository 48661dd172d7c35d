#include "engine/render/render_scaler.h"

#include <algorithm>

namespace engine {

namespace {
// Step down above this share of the budget: a frame that close is one hitch away from a drop.
constexpr double kDownAt = 0.92;
// Step up only when the sharper level is predicted under this share.
constexpr double kUpBelow = 0.78;
// A step up undone within this many frames was a mistake: block the next try.
constexpr int kUndoneWithin = 240;
constexpr int kFirstBlock = 600;     // frames (10 s at 60 fps)
constexpr int kLongestBlock = 7200;  // two minutes
constexpr int kSettleFrames = 8;     // the new target's first frames carry the change's cost
}  // namespace

void RenderScaler::reset() {
    const int lowest = _lowest;
    *this = RenderScaler{};
    _lowest = lowest;
}

void RenderScaler::reset(int width, int height) {
    *this = RenderScaler{};
    const int shortSide = std::min(width, height);
    while (_lowest + 1 < int(kLevels.size()) &&
           kLevels[std::size_t(_lowest + 1)] * float(shortSide) >= float(kLeastWorldPixels))
        ++_lowest;
}

bool RenderScaler::frame(double busyMs, double budgetMs) {
    if (_upBlocked > 0) --_upBlocked;
    if (_framesSinceUp < kLongestBlock) ++_framesSinceUp;
    if (_settle > 0) {
        --_settle;
        return false;
    }
    if (!(busyMs >= 0) || !(budgetMs > 0)) return false;
    _window.push_back(busyMs);
    if (int(_window.size()) < kWindow) return false;
    // The median: a single hitch (a level loading, the OS) moves nothing.
    std::nth_element(_window.begin(), _window.begin() + kWindow / 2, _window.end());
    const double typical = _window[kWindow / 2];
    _typical = typical;
    _window.clear();

    const int last = _lowest;
    int next = _level;
    if (typical > budgetMs * kDownAt && _level < last) {
        next = _level + 1;
        if (_framesSinceUp < kUndoneWithin) {  // the last step up did not hold
            _backoff = std::clamp(_backoff * 2, kFirstBlock, kLongestBlock);
            _upBlocked = _backoff;
        }
    } else if (_level > 0 && _upBlocked == 0) {
        // Assume the whole frame grows with the pixel count: the cautious prediction.
        const double ratio =
            double(kLevels[std::size_t(_level - 1)]) / kLevels[std::size_t(_level)];
        if (typical * ratio * ratio < budgetMs * kUpBelow) {
            next = _level - 1;
            _framesSinceUp = 0;
        }
    }
    if (next == _level) return false;
    _level = next;
    _settle = kSettleFrames;
    return true;
}

}  // namespace engine
