#include "game/themes/haptic.h"

#include "engine/core/time.h"
#include "engine/prefs/preferences.h"

namespace {
constexpr const char* kHapticKey = "haptic";
}  // namespace

bool Velmora_Haptic::GetHaptic() {
    HapticOn = engine::Prefs::getInt(kHapticKey, 1) == 1;
    return HapticOn;
}

void Velmora_Haptic::InitHaptic() {
    HapticOn = GetHaptic();
}

void Velmora_Haptic::SetHaptic(bool isOn) {
    HapticOn = isOn;
    engine::Prefs::setInt(kHapticKey, isOn ? 1 : 0);
}

void Velmora_Haptic::Vibrate(Velmora_HapticTypes type) {
    if (!HapticOn) return;
    const float now = engine::Time::realtimeSinceStartup();
    // A clock that restarted (a new engine in the same process) reads earlier than the last
    // vibration; that must not mute haptics until the old time comes round again.
    if (now >= _lastVibrationTime && now - _lastVibrationTime < CoolDown) return;
    _lastVibrationTime = engine::Time::realtimeSinceStartup();
    HapticService::current().play(type);
}
