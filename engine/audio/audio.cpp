#include "engine/audio/audio.h"

#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/core/current_engine.h"
#include "engine/core/trace.h"

namespace engine {
namespace {

AudioMixer* mixer() {
    return CurrentEngine::audio();
}

// Rounds to thousandths as a double, so a pitch of 1.05946 is traced as 1.059.
double rounded(float v) {
    return std::round(double(v) * 1000) / 1000;
}

}  // namespace

void Audio::play(const SoundClip& clip, float pitch, float volume) {
    AudioMixer* m = mixer();
    if (!m) return;
    m->play(clip, pitch, volume);
    if (Trace::enabled())
        Trace::emit("audio", clip.name, {{"pitch", rounded(pitch)}, {"volume", rounded(volume)}});
}

void Audio::playMusic(const SoundClip& clip, float fade) {
    AudioMixer* m = mixer();
    if (!m) return;
    m->playMusic(clip, fade);
    // "music" says whether the loop is heard: a loop started with the music switched off plays on
    // a silent bus, so that switching it on brings it in at its place.
    if (Trace::enabled())
        Trace::emit("audio", clip.name,
                    {{"pitch", 1}, {"music", m->busTarget(AudioBus::Music) > 0}});
}

void Audio::stopMusic(float fade) {
    if (AudioMixer* m = mixer()) m->stopMusic(fade);
}

void Audio::setBusGain(AudioBus bus, float gain, float fade) {
    if (AudioMixer* m = mixer()) m->setBusGain(bus, gain, fade);
}

void Audio::duckMusic(float gain, float seconds) {
    if (AudioMixer* m = mixer()) m->duckMusic(gain, seconds);
}

void Audio::setPaused(bool paused, AudioPause reason) {
    // The mixer receives the reason as its plain unsigned value.
    if (AudioMixer* m = mixer()) m->setPaused(paused, static_cast<unsigned>(reason));
}

bool Audio::paused() {
    const AudioMixer* m = mixer();
    return m && m->paused();
}

}  // namespace engine
