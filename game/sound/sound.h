#pragma once
/// The game's single entry point for sound: effects, the music loops, the persisted switches
/// (ints "sound" and "music", 1 on, 0 off, on when absent) and the pause under a full-screen
/// advertisement. Every call posts to the current engine's mixer and returns at once; a switch
/// that is off silences its bus. The switches are read again for each new engine. Main thread.
#include "game/sound/sound_name.h"

class Velmora_Sound {
public:
    /// Swallows closer together than this keep the pop climbing; a longer pause starts it again.
    static constexpr float RunWindow = 1.0f;
    /// The pop's highest step (a pentatonic scale: step 9 is 21 semitones up).
    static constexpr int RunTop = 9;
    static constexpr float MusicFade = 1.5f;
    static constexpr float EffectsLevel = 0.9f, MusicLevel = 0.55f;

    static bool GetSound();
    static bool GetMusic();
    static void SetSound(bool on);
    static void SetMusic(bool on);

    static void Play(Velmora_SoundName name, float pitch = 1, float volume = 1);
    /// A Kill object swallowed: the pop, a step higher than the last one if that came within
    /// RunWindow seconds of real time.
    static void Swallow();
    /// The pop's pitch ratio at a step of the run.
    static float RunPitch(int step);
    /// The win or the loss, with the music ducked under it.
    static void Fanfare(Velmora_SoundName name);
    /// MenuMusic or PlayMusic, crossfading from the loop that plays.
    static void Music(Velmora_SoundName loop);
    /// Effects stop and the music pauses while a full-screen advertisement is up.
    static void SetAdvertShowing(bool showing);
};
