#pragma once
/// For a button that appears where another was, under a finger that may be about to tap the old
/// one (NO THANKS taking CONTINUE's place when the continue countdown ends): each time it is
/// shown it fades in and takes no tap for its first ArmSeconds, on real time, so that a late tap
/// meant for the old button does nothing.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class CanvasGroup;
}

class Velmora_TapGuard : public engine::Component {
public:
    static constexpr float ArmSeconds = 0.5f;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine arming();
    engine::Ref<engine::CanvasGroup> _group;
    engine::RoutineHandle _arming;
};
