#pragma once
/// The game's way to the current engine's mixer (see AudioMixer): every call posts a command and
/// returns at once; without an engine it does nothing. play and playMusic write a trace line of
/// kind "audio" (the clip's name and pitch). Main thread only.
#include "engine/audio/audio_mixer.h"

namespace engine {

/// What holds the sound paused; each is held and released on its own.
enum class AudioPause : unsigned { App = 1, Advert = 2 };

class Audio {
public:
    static void play(const SoundClip& clip, float pitch = 1, float volume = 1);
    static void playMusic(const SoundClip& clip, float fade = 1);
    static void stopMusic(float fade = 1);
    static void setBusGain(AudioBus bus, float gain, float fade = 0.05f);
    static void duckMusic(float gain, float seconds);
    static void setPaused(bool paused, AudioPause reason = AudioPause::App);
    static bool paused();
};

}  // namespace engine
