/*
 * Forwards sound requests to the current engine's mixer through one file-level state that mirrors
 * what that mixer has been told. The public calls, RunPitch() aside, first go through
 * syncEngine(), which notices a new mixer by its serial, reloads the two switches and sets the bus
 * gains. Without an engine they do nothing, except that the getters fall back to the stored
 * preferences. Advert events arrive through handlers registered once per service and end in the
 * same pause call.
 */
#include "game/sound/sound.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "game/sound/sound_bank.h"
#include "platform/ads/ad_service.h"

namespace {

constexpr const char* kSoundKey = "sound";
constexpr const char* kMusicKey = "music";
constexpr int kRunSemitones[Velmora_Sound::RunTop + 1] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};

// What the current engine's mixer has been told; a new engine starts it afresh.
struct State {
    std::uint64_t mixer = 0;  // serial
    bool soundOn = true, musicOn = true;
    Velmora_SoundName music = Velmora_SoundName::Count;
    int runStep = -1;
    float lastSwallow = 0;
    const AdService* adService = nullptr;
};
State g_state;

void applyBuses(float fade) {
    engine::Audio::setBusGain(engine::AudioBus::Effects,
                              g_state.soundOn ? Velmora_Sound::EffectsLevel : 0, fade);
    engine::Audio::setBusGain(engine::AudioBus::Music,
                              g_state.musicOn ? Velmora_Sound::MusicLevel : 0, fade);
}

void listenToAdverts() {
    AdService& ads = AdService::current();
    // syncEngine() comes here on every call, so without this test each call would add four more
    // handlers to the same service.
    if (g_state.adService == &ads) return;
    g_state.adService = &ads;
    // The service outlives engines and scenes: the handlers reach whichever engine is current.
    ads.onInterstitialAdOpened.add([] { Velmora_Sound::SetAdvertShowing(true); });
    ads.onInterstitialAdClosed.add([] { Velmora_Sound::SetAdvertShowing(false); });
    ads.onRewardedVideoAdOpened.add([] { Velmora_Sound::SetAdvertShowing(true); });
    ads.onRewardedVideoAdClosed.add([] { Velmora_Sound::SetAdvertShowing(false); });
}

// True when there is an engine to play through; reads the switches for a new one.
bool syncEngine() {
    if (!engine::Engine::hasCurrent()) return false;
    const std::uint64_t mixer = engine::Engine::current().audio().serial();
    listenToAdverts();
    if (g_state.mixer == mixer) return true;
    // Forgets the loop and the swallow run, so that Music() posts its loop again to the new mixer,
    // but carries adService over, or the handlers would be registered again.
    g_state = State{mixer,
                    engine::Prefs::getInt(kSoundKey, 1) != 0,
                    engine::Prefs::getInt(kMusicKey, 1) != 0,
                    Velmora_SoundName::Count,
                    -1,
                    0,
                    g_state.adService};
    applyBuses(0);
    return true;
}

}  // namespace

bool Velmora_Sound::GetSound() {
    return syncEngine() ? g_state.soundOn : engine::Prefs::getInt(kSoundKey, 1) != 0;
}
bool Velmora_Sound::GetMusic() {
    return syncEngine() ? g_state.musicOn : engine::Prefs::getInt(kMusicKey, 1) != 0;
}

void Velmora_Sound::SetSound(bool on) {
    if (!syncEngine()) return;
    g_state.soundOn = on;
    engine::Prefs::setInt(kSoundKey, on ? 1 : 0);
    applyBuses(0.15f);
}

void Velmora_Sound::SetMusic(bool on) {
    if (!syncEngine()) return;
    g_state.musicOn = on;
    engine::Prefs::setInt(kMusicKey, on ? 1 : 0);
    applyBuses(0.4f);
}

void Velmora_Sound::Play(Velmora_SoundName name, float pitch, float volume) {
    // A switched-off bus is silent anyway; not posting keeps the voices free.
    if (!syncEngine() || !g_state.soundOn) return;
    engine::Audio::play(Velmora_SoundBank::Get(name), pitch, volume);
}

float Velmora_Sound::RunPitch(int step) {
    // Clamped first, so step 20 reads entry 9. Twelve semitones double the pitch: step 5 gives 2.0
    // and step 9 about 3.36.
    const int s = step < 0 ? 0 : (step > RunTop ? RunTop : step);
    return std::pow(2.0f, float(kRunSemitones[s]) / 12.0f);
}

void Velmora_Sound::Swallow() {
    if (!syncEngine()) return;
    const float now = engine::Time::realtimeSinceStartup();
    // Swallows at 10.0, 10.8 and 12.0 seconds give steps 0, 1 and 0, the last gap being 1.2. A
    // clock reading earlier than the last swallow starts a new run too.
    const bool inRun = g_state.runStep >= 0 && now >= g_state.lastSwallow &&
                       now - g_state.lastSwallow <= RunWindow;
    g_state.runStep = inRun ? (g_state.runStep < RunTop ? g_state.runStep + 1 : RunTop) : 0;
    g_state.lastSwallow = now;
    // High notes sound louder than low ones: the run climbs in pitch, not in loudness.
    Play(Velmora_SoundName::Pop, RunPitch(g_state.runStep), 1.0f - 0.03f * float(g_state.runStep));
}

void Velmora_Sound::Fanfare(Velmora_SoundName name) {
    if (!syncEngine()) return;
    // With effects off the music keeps its level, as there is no fanfare to make room for.
    if (g_state.soundOn)
        engine::Audio::duckMusic(0.25f, float(Velmora_SoundBank::Get(name).seconds()));
    Play(name);
}

void Velmora_Sound::Music(Velmora_SoundName loop) {
    // Asking for the loop already posted changes nothing, so it does not restart. The music switch
    // is not tested: the loop is posted silent, and SetMusic() only has to raise the bus.
    if (!syncEngine() || g_state.music == loop) return;
    g_state.music = loop;
    engine::Audio::playMusic(Velmora_SoundBank::Get(loop), MusicFade);
}

void Velmora_Sound::SetAdvertShowing(bool showing) {
    if (!syncEngine()) return;
    engine::Audio::setPaused(showing, engine::AudioPause::Advert);
}
