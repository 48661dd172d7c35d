#pragma once
/// The settings popup's content: the version and device identifier, and the haptic switch's
/// graphics. Creating it reads the stored switch (so vibrations work from the scene's start) and
/// confirms haptics that are on with one vibration.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

class Velmora_SettingsMenu : public engine::Component {
public:
    static inline Velmora_SettingsMenu* Instance = nullptr;

    engine::Ref<engine::Label> id;
    /// Shown while haptics are on.
    engine::Ref<engine::GameObject> hapticOn;
    /// Shown, with vibrationLine, while haptics are off.
    engine::Ref<engine::GameObject> hapticOff, vibrationLine;

    /// Bound to the switch: flips the stored state.
    void toggleHaptic();
    /// Shows the state, stores it, and vibrates (which plays only when it is on).
    void toggleHaptic(bool isOn);

protected:
    void awake() override;
    void onDestroy() override;
};
