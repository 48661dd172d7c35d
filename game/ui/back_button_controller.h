#pragma once
/// The device back key (Escape on desktops) as the current popup's close action. The action
/// runs when the key is released, never on press. Closing a popup leaves the action in place,
/// so a later back press runs the same close again, which changes nothing once it is closed.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/single.h"

class Velmora_BackButtonController : public engine::Component {
public:
    using OnBackClicked = std::function<void()>;

    static inline engine::Single<Velmora_BackButtonController> instance;
    OnBackClicked onBackClicked;

    /// Runs onBackClicked if it is set.
    void backClicked();
    /// What a closing popup calls: keeps onBackClicked as it is.
    void setDefaultAction();

protected:
    void awake() override;
    /// Late in the frame: an overlay that took the back press in its update has used it up.
    void lateUpdate() override;
    void onDestroy() override;
};
