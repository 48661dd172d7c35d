#pragma once
/// Keeps the phone's display awake while a level is in play, so it does not dim under a player
/// who watches the hole; in the menu and the end popups the system's own timeout applies.
#include "engine/core/component.h"

class Velmora_ScreenAwake : public engine::Component {
protected:
    void start() override;
    void onDestroy() override;
};
