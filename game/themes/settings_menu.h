#pragma once
/// The settings popup's content: the version and a short device identifier, and the graphics of
/// its switches (vibration, sound, music, the Save objects' shape cue, reduced motion). Creating it
/// reads the stored switches (so vibrations work from the scene's start) and confirms haptics that
/// are on with one vibration.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

class Velmora_SettingsMenu : public engine::Component {
public:
    static inline engine::Single<Velmora_SettingsMenu> Instance;
    /// The graphics of one switch: `on` shown while it is on, `off` and the strike-through `line`
    /// while it is off.
    struct SwitchGraphics {
        engine::Ref<engine::GameObject> on, off, line;
        void show(bool isOn) const;
    };

    engine::Ref<engine::Label> id;
    /// Shown while haptics are on.
    engine::Ref<engine::GameObject> hapticOn;
    /// Shown, with vibrationLine, while haptics are off.
    engine::Ref<engine::GameObject> hapticOff, vibrationLine;
    SwitchGraphics shapeCue, reduceMotion;

    /// The id label's text: "V <version>" over the device identifier as the platform reports it,
    /// whole, so that a player who reports a problem can read out the id support looks up.
    static std::string idText(const std::string& version, const std::string& deviceId);

    /// Bound to the switch: flips the stored state.
    void toggleHaptic();
    /// Shows the state, stores it, and vibrates (which plays only when it is on).
    void toggleHaptic(bool isOn);
    void toggleShapeCue();
    void toggleReduceMotion();

    SwitchGraphics sound, music;
    /// Bound to the sound and music switches: flip the stored state and show it.
    void toggleSound();
    void toggleMusic();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};
