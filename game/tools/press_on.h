#pragma once
/// What a player does when a chain ends: waits for the popup, then presses the button that goes
/// on (next after a win, no thanks after a loss, next or no thanks after a bonus chain) with the
/// finger, through the interface's own hit test. Where the scene has no popup to press (a game
/// scene without its interface), it does after a while what that button would have done:
/// reload the game for the next chain, or restart the lost one.
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class InputState;
}  // namespace engine
class Velmora_Finger;
class Velmora_GameController;

class Velmora_PressOn {
public:
    /// How long a popup may take to offer its button before the stand-in steps in, seconds.
    static constexpr float PopupWait = 9;

    ~Velmora_PressOn();
    /// Takes the finger while a chain has ended; false while the game is in play.
    bool feed(engine::InputState& input, Velmora_Finger& finger, float dt);
    /// Buttons pressed and stand-in steps taken so far.
    int presses() const { return _presses; }
    int standIns() const { return _standIns; }

private:
    enum class End { None, Won, Lost, BonusOver };
    void watch();
    void ended(End how);
    void handleGameWin() { ended(End::Won); }
    void handleGameOver() { ended(End::Lost); }
    void handleBonusEnd() { ended(End::BonusOver); }
    void standIn();

    engine::Ref<Velmora_GameController> _game;
    End _end = End::None;
    float _waited = 0;
    bool _pressed = false;
    int _presses = 0;
    int _standIns = 0;
};
