#pragma once
/// The game's sounds, synthesised by code at first use (no sound files) and kept for the life of
/// the process, so every engine and its audio thread can play them.
#include "engine/audio/sound_clip.h"
#include "game/sound/sound_name.h"

class Velmora_SoundBank {
public:
    /// Builds every clip on the first call (about 150 ms; the launch splash makes them).
    static const engine::SoundClip& Get(Velmora_SoundName name);
    static void Prepare() { Get(Velmora_SoundName::Pop); }
    static const char* Name(Velmora_SoundName name);
    /// Beats per minute and length of the music loops (both the same, so they crossfade in step).
    static constexpr double Tempo = 96;
    static constexpr int LoopBeats = 32;
};
