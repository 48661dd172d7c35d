#pragma once
/// Marks the button that the back key presses while its card is up, on a card that has no close
/// control (the end cards): the one that loses the player nothing. Placed by the scene.
#include "engine/core/component.h"

class Velmora_BackPress : public engine::Component {
public:
    /// Presses the button as a tap would; false when it cannot take a press now (hidden, or not
    /// yet armed).
    bool press();
};
