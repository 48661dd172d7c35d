#pragma once
/// The game's sounds, synthesised by code at first use (no sound files) and kept for the life of
/// the process, so every engine and its audio thread can play them.
#include "engine/audio/sound_clip.h"
#include "game/sound/sound_name.h"

class Velmora_SoundBank {
public:
    /// The clip, once every clip is made (about 150 ms for all of them here; waits for them).
    static const engine::SoundClip& Get(Velmora_SoundName name);
    /// Gets the clips made: on a worker thread started by the first call, or in the browser a
    /// little more each call (one clip, or a part of a music loop); false once all are made.
    /// The launch splash calls it once a frame.
    static bool Prepare();
    static const char* Name(Velmora_SoundName name);
    /// Beats per minute and length of the music loops (both the same, so they crossfade in step).
    static constexpr double Tempo = 96;
    static constexpr int LoopBeats = 32;
};
