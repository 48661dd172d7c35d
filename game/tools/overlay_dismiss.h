#pragma once
/// What a player does when something that is not the game holds the screen: a test
/// advertisement, the store's review sheet, the rate-us popup or the promotion card. Once the
/// close button on top is offered, it reads for a moment and presses it with the finger,
/// through the interface's hit test; stacked overlays are closed one after the other, from the
/// top. (The autopilot never asks for a rewarded video, so none is closed early.)
#include "engine/core/math.h"

namespace engine {
class InputState;
}
class Velmora_Finger;

class Velmora_OverlayDismiss {
public:
    /// Takes the finger while an overlay waits to be closed; false when there is none.
    bool feed(engine::InputState& input, Velmora_Finger& finger, float dt);
    int presses() const { return _presses; }

private:
    float _seen = 0;      // seconds the close button has been on offer
    float _pressed = -1;  // seconds since the last press; negative: none pending
    int _presses = 0;
};
