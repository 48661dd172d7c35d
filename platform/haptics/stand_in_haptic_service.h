#pragma once
/// Haptics through the platform port: each kind becomes a vibration of its own strength and
/// length, played on what the port has (a game controller's rumble in the window, a phone's
/// motor in a browser). Where nothing vibrates, each request is recorded as a "haptic" trace
/// entry (and the log says once that there is nothing to vibrate), so headless runs show every
/// vibration.
#include "platform/haptics/haptic_service.h"

class StandInHapticService : public HapticService {
public:
    void play(Velmora_HapticTypes kind) override;

private:
    // Without a vibration device the log says so once, not on every swallowed object.
    bool _toldNoDevice = false;
};
