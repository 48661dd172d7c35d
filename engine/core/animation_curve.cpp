/*
 * Builds keyed curves and samples them. All of it rests on the keys being sorted by time: the
 * constructor sorts them, addKey inserts at the sorted place, and evaluate searches by that order.
 * The factories only choose keys and tangents, so lines and eases go through the same cubic.
 */
#include "engine/core/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    const float dt = timeEnd - timeStart;
    // Both tangents equal to the slope make the cubic a straight line: from (0, 0) to (2, 4) the
    // slope is 2, and time 1 gives 0.5 + 2 - 0.5 = 2.
    const float slope = dt != 0.0f ? (valueEnd - valueStart) / dt : 0.0f;
    return AnimationCurve({{timeStart, valueStart, 0.0f, slope}, {timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::easeInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}});
}

int AnimationCurve::addKey(const Keyframe& key) {
    // Lands after keys of the same time, the order the constructor's stable sort also keeps.
    const auto at = std::upper_bound(_keys.begin(), _keys.end(), key.time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    const auto inserted = _keys.insert(at, key);  // before begin(): the insert may reallocate
    return static_cast<int>(inserted - _keys.begin());
}

int AnimationCurve::addKey(float time, float value) {
    return addKey(Keyframe{time, value, 0.0f, 0.0f});
}

float AnimationCurve::evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    // NaN fails both range checks below, and the search would then return end().
    if (std::isnan(time)) return _keys.front().value;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;

    // First key strictly after `time`; the piece runs from the key before it.
    const auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    const float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    // Must come before the cubic, where an infinite tangent would give infinity or NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt scales them to the 0..1 range of s.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
