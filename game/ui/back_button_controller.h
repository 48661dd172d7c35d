#pragma once
/// The device back key (Escape on desktops) as the current card's close action. The action runs
/// when the key is released, never on press. While a card of the shared popup is up, back runs
/// onBackClicked (its close; an empty action for a card that has none); once the card closes,
/// the popup restores the default action: what the scene does on back with no such card up (the
/// pause card in play, the end cards' safe button).
#include <functional>

#include "engine/core/component.h"
#include "engine/core/single.h"

class Velmora_BackButtonController : public engine::Component {
public:
    using OnBackClicked = std::function<void()>;

    static inline engine::Single<Velmora_BackButtonController> instance;
    OnBackClicked onBackClicked;
    /// What back does while no card of the shared popup is up; set by the scene's interface.
    OnBackClicked defaultAction;

    /// Runs onBackClicked if it is set, else the default action.
    void backClicked();
    /// What a closing popup calls: back goes to the default action again.
    void setDefaultAction();

protected:
    void awake() override;
    /// Late in the frame: an overlay that took the back press in its update has used it up.
    void lateUpdate() override;
    void onDestroy() override;
};
