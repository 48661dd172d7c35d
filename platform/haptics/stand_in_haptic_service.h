#pragma once
/// Haptics on a desktop: rumbles the first connected game controller through SDL when the
/// window runs and a controller with rumble is present; in a browser, vibrates the phone where the
/// browser can. Otherwise records each request as a "haptic" trace entry (and says once in the log
/// that there is nothing to vibrate), so headless runs show every vibration.
#include "platform/haptics/haptic_service.h"

struct _SDL_GameController;

class StandInHapticService : public HapticService {
public:
    StandInHapticService() = default;
    ~StandInHapticService() override;
    StandInHapticService(const StandInHapticService&) = delete;
    StandInHapticService& operator=(const StandInHapticService&) = delete;

    void play(HapticKind kind) override;

private:
#ifndef __EMSCRIPTEN__
    /// The attached controller, opened on first need; null when SDL is not running or none is
    /// attached.
    _SDL_GameController* controller();
    _SDL_GameController* _pad = nullptr;
    bool _subsystemReady = false;
#endif
    // Without a vibration device the log says so once, not on every swallowed object.
    bool _toldNoDevice = false;
};
