#pragma once
/// The pause card, as phone players expect it: in play, the back key opens it; game time stands
/// still while it is up (time scale 0: the level, its clock and its flights wait), and resume (its
/// button, or back again) goes on where play stopped. Its settings button opens the settings card
/// over it. Play runs from the chain's first touch until it is won, lost or its bonus time ends;
/// before the first touch and on the end cards there is nothing to pause.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class GameObject;
}
class Velmora_GameController;

class Velmora_PauseCard : public engine::Component {
public:
    static inline engine::Single<Velmora_PauseCard> Instance;

    /// Set in the scene: the card's root, hidden.
    engine::Ref<engine::GameObject> card;

    bool showing() const;
    bool inPlay() const { return _inPlay; }
    /// Opens the card; false (nothing happens) out of play or while something else holds the game
    /// (a full-screen advertisement, the resume veil).
    bool open();
    void resume();
    /// The card's settings button.
    void openSettings();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void playStarted();
    void playEnded();

    engine::Ref<Velmora_GameController> _controller;
    bool _inPlay = false;
    std::optional<float> _resumeScale;
};
