#pragma once
/// The game's single entry point for vibrations and the persisted haptic switch (int "haptic",
/// 1 on, 0 off, on when absent). A cool-down of 0.08 s of real time drops vibrations that come
/// too close together, so a burst of falling objects does not queue up a long buzz.
#include "platform/haptics/haptic_service.h"

class Velmora_Haptic {
public:
    /// Off at process start until GetHaptic, InitHaptic or SetHaptic runs.
    static inline bool HapticOn = false;
    static constexpr float CoolDown = 0.08f;

    /// Reads the stored switch into HapticOn and returns it.
    static bool GetHaptic();
    static void InitHaptic();
    static void SetHaptic(bool isOn);
    /// Plays one vibration through the haptic service, unless the switch is off or the last one
    /// passed less than CoolDown seconds ago.
    static void Vibrate(Velmora_HapticTypes type);
    /// Forgets the last vibration: for a new run in the same process (tests, tools).
    static void ResetCoolDown() { _lastVibrationTime = 0; }

private:
    static inline float _lastVibrationTime = 0;
};
