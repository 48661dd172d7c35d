#pragma once
/// After the app comes back from a pause longer than `ThresholdSeconds` in the middle of a level,
/// a light veil with "Tap to continue" holds the game (time scale 0, no game input) until the
/// player touches the screen or presses back: a player who switched away for a while is not
/// dropped into a moving level. Shorter pauses, and pauses outside a level, go straight on. The
/// veil stays out of the way of a full-screen advertisement, which keeps its own countdown.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class Velmora_ResumeVeil : public engine::Component {
public:
    static constexpr float ThresholdSeconds = 3;

    bool showing() const;
    /// Lets the game go on (the veil's tap).
    void dismiss();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void build();
    void applicationPause(bool paused);
    void show();

    engine::Ref<engine::GameObject> _veil;
    bool _playing = false;  // a level runs: started by the first touch, not yet won or lost
    bool _subscribed = false;
    std::optional<double> _pausedAt;  // real time of the pause while one lasts or was not judged
    bool _resumed = false;
    std::optional<float> _resumeScale;
};
