/*
 * Serves frame time to game code from one shared TimeState, which the accessors read and
 * setTimeScale changes. The real clock is monotonic, so changing the system time cannot make it
 * jump.
 */
#include "engine/core/time.h"

namespace engine {

double RealClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}

TimeState& Time::state() {
    static TimeState s;
    return s;
}

float Time::deltaTime() {
    return state().inFixedStep ? state().fixedDeltaTime : state().deltaTime;
}
float Time::unscaledDeltaTime() {
    return state().unscaledDeltaTime;
}
float Time::timeScale() {
    return state().timeScale;
}
void Time::setTimeScale(float scale) {
    // A negative scale is stored as 0: setting -2 reads back as 0, while 3 stays 3.
    state().timeScale = scale < 0 ? 0 : scale;
}
float Time::time() {
    return static_cast<float>(state().time);
}
float Time::unscaledTime() {
    return static_cast<float>(state().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(state().realtimeSinceStartup);
}
float Time::fixedDeltaTime() {
    return state().fixedDeltaTime;
}
std::uint64_t Time::frameCount() {
    return state().frameCount;
}

}  // namespace engine
