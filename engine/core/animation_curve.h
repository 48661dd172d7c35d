#pragma once
/// A keyed curve: keys of (time, value, in tangent, out tangent) joined by cubic Hermite pieces,
/// as the usual game engines evaluate them. Before the first key and after the last the curve
/// holds the end value. An infinite tangent makes a step (the piece holds its left value).
/// A curve without keys evaluates to 0. Value type; cheap to copy.
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys are kept sorted by time; keys at the same time keep their given order.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// Smooth start and end: flat tangents at both keys.
    static AnimationCurve easeInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);
    static AnimationCurve constant(float timeStart, float timeEnd, float value);

    float evaluate(float time) const;

    /// Inserts a key in time order; returns its index.
    int addKey(const Keyframe& key);
    int addKey(float time, float value);
    const std::vector<Keyframe>& keys() const { return _keys; }
    int length() const { return static_cast<int>(_keys.size()); }

private:
    std::vector<Keyframe> _keys;
};

}  // namespace engine
