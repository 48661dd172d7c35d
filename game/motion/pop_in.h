#pragma once
/// Opens an end popup the way the shared popup opens: whenever the popup's object is shown, its
/// content scales in from nothing with the pop-in overshoot and the dim fades up, over the shared
/// popup's animation time, on real time as the shared popup's. The popup is live (shown,
/// tappable) in the frame it is shown.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
}  // namespace engine
class Velmora_Move;
class Velmora_Burst;

class Velmora_PopIn : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> content;  ///< scaled 0 to 1
    engine::Ref<engine::Image> dim;           ///< faded from clear to its own alpha
    engine::Ref<Velmora_Burst> burst;         ///< played as the content opens, when set

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine fadeDim(float alpha);
    engine::Routine fadeContent();
    std::shared_ptr<Velmora_Move> _scale;
    engine::RoutineHandle _fade, _fadeContent;
    engine::Ref<engine::CanvasGroup> _group;
    float _dimAlpha = 0;
};
