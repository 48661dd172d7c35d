#pragma once
/// Frame time facts, read by game code through static accessors. Seconds, float.
/// The clock is injected: RealClock for the window, VirtualClock for headless runs and tests.
#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since the clock started; called once per frame.
    virtual double now() = 0;
};

class RealClock : public Clock {
public:
    double now() override;

private:
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

/// Advances by a fixed step each time it is read: one frame = dt seconds, deterministic.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double dt = 1.0 / 60.0) : _dt(dt) {}
    double now() override {
        const double t = _t;
        _t += _dt;
        return t;
    }
    double dt() const { return _dt; }

private:
    double _dt;
    double _t = 0;
};

struct TimeState {
    float deltaTime = 0;  // scaled; the fixed step inside fixedUpdate
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;  // scaled game time since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void setTimeScale(float scale);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedDeltaTime();
    static std::uint64_t frameCount();
    static TimeState& state();
};

}  // namespace engine
