/*
 * Fills the settings popup and keeps its switch graphics in step with the stored settings. Waking
 * reads haptics, shape cue and reduced motion; starting reads sound and music. Each tap reads the
 * stored state, stores its opposite and shows the result, so the graphics never decide the new
 * state.
 */
#include "game/themes/settings_menu.h"

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/ui/label.h"
#include "game/sound/sound.h"
#include "game/themes/haptic.h"
#include "game/themes/player_options.h"

// Graphics that are not set are skipped.
void Velmora_SettingsMenu::SwitchGraphics::show(bool isOn) const {
    if (on) on->setActive(isOn);
    if (off) off->setActive(!isOn);
    if (line) line->setActive(!isOn);
}

std::string Velmora_SettingsMenu::idText(const std::string& version, const std::string& deviceId) {
    return "V " + version + "\n" + deviceId;
}

void Velmora_SettingsMenu::awake() {
    Instance = this;
    if (id) {
        id->richText = false;  // nothing here is markup
        id->text = idText(engine::Application::version(), engine::Application::deviceId());
    }
    // Passes the stored value, not its opposite, so waking shows the switch without flipping it.
    toggleHaptic(Velmora_Haptic::GetHaptic());
    Velmora_PlayerOptions::logOnce();
    shapeCue.show(Velmora_PlayerOptions::shapeCue());
    reduceMotion.show(Velmora_PlayerOptions::reduceMotion());
}

void Velmora_SettingsMenu::start() {
    // The switches' graphics are set after awake, by the card's builder.
    sound.show(Velmora_Sound::GetSound());
    music.show(Velmora_Sound::GetMusic());
}

void Velmora_SettingsMenu::onDestroy() {
    // A newer menu may have registered itself already; its registration must stay.
    if (Instance == this) Instance = nullptr;
}

void Velmora_SettingsMenu::toggleSound() {
    const bool isOn = !Velmora_Sound::GetSound();
    Velmora_Sound::SetSound(isOn);
    sound.show(isOn);
    engine::Trace::emit("ui", "sound.state", {{"on", isOn}});
}

void Velmora_SettingsMenu::toggleMusic() {
    const bool isOn = !Velmora_Sound::GetMusic();
    Velmora_Sound::SetMusic(isOn);
    music.show(isOn);
    engine::Trace::emit("ui", "music.state", {{"on", isOn}});
}

void Velmora_SettingsMenu::toggleHaptic() {
    toggleHaptic(!Velmora_Haptic::GetHaptic());
}

void Velmora_SettingsMenu::toggleHaptic(bool isOn) {
    SwitchGraphics{hapticOn, hapticOff, vibrationLine}.show(isOn);
    // Stored before the vibration, because Vibrate tests HapticOn: in the other order switching
    // off would buzz and switching on would stay silent.
    Velmora_Haptic::SetHaptic(isOn);
    engine::Trace::emit("ui", "haptic.state", {{"on", isOn}});
    Velmora_Haptic::Vibrate(Velmora_HapticTypes::MediumImpact);
}

void Velmora_SettingsMenu::toggleShapeCue() {
    const bool on = !Velmora_PlayerOptions::shapeCue();
    Velmora_PlayerOptions::setShapeCue(on);
    shapeCue.show(on);
}

void Velmora_SettingsMenu::toggleReduceMotion() {
    const bool on = !Velmora_PlayerOptions::reduceMotion();
    // Once stored, the player's choice replaces the platform's reduced-motion preference.
    Velmora_PlayerOptions::setReduceMotion(on);
    reduceMotion.show(on);
}
