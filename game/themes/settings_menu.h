#pragma once
/// The settings popup's content: the version and device identifier, the haptic switch's
/// graphics, and the sound and music switches. Creating it reads the stored haptic switch (so
/// vibrations work from the scene's start) and confirms haptics that are on with one vibration.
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

    /// The sound and music switches: each shows `on` while its switch is on, `off` while off.
    struct Switch {
        engine::Ref<engine::GameObject> on, off;
        void show(bool isOn) const;
    };
    Switch sound, music;
    /// Bound to the switches: flip the stored state and show it.
    void toggleSound();
    void toggleMusic();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};
