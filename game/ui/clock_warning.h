#pragma once
/// The bonus clock's warning: while the seconds it shows are the last few, its label turns red and
/// the clock pulses once a second, in step with the tick sound. It reads the label the player
/// reads, so it warns exactly when the shown time says so.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Label;
}  // namespace engine

class Velmora_ClockWarning : public engine::Component {
public:
    /// The warning shows while the whole seconds shown are this many or fewer (and above 0).
    static constexpr int WarnSeconds = 5;
    /// How much larger the clock grows at the top of a pulse.
    static constexpr float PulseScale = 0.12f;

    // Set in the scene.
    engine::Ref<engine::Label> time;
    engine::Color warning{0.92f, 0.16f, 0.2f, 1};

    bool warningOn() const { return _on; }
    /// The whole seconds a clock label shows ("4<size=40>.32</size>" shows 4), or -1.
    static int shownSeconds(const std::string& text);

protected:
    void start() override;
    void update() override;

private:
    engine::Color _normal{0, 0, 0, 1};
    engine::Vec3 _scale{1};
    bool _on = false;
};
