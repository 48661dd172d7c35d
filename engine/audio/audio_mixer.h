#pragma once
/// The mixer: a fixed set of effect voices and two music voices (for crossfades), a gain per bus,
/// ducking of the music, a pause, and a peak limiter that keeps the output under kCeiling.
/// The main thread posts commands (the play calls below) into a lock-free ring and never waits;
/// the audio thread calls mix(), which applies them and allocates nothing. Output is mono.
#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/audio_command_queue.h"
#include "engine/audio/sound_clip.h"

namespace engine {

enum class AudioBus : std::uint8_t { Effects, Music };

class AudioMixer {
public:
    static constexpr int kVoices = 24;
    static constexpr float kCeiling = 0.89f;  ///< about -1 dBFS

    /// Main thread, before a device pulls samples: the output rate in Hz.
    void setSampleRate(int rate);
    int sampleRate() const { return _rate; }

    // Main thread. Each returns false when the command ring was full and the command is lost.
    /// One shot on the effects bus. pitch: playback-rate ratio (2 = an octave up); volume: linear.
    /// With every voice busy the oldest one gives way.
    bool play(const SoundClip& clip, float pitch = 1, float volume = 1);
    /// Loops `clip` on the music bus, fading it in over `fade` seconds while the loop playing now
    /// fades out. A loop of the same length starts where the current one is, so the beat carries
    /// on through the crossfade. Playing the loop that already plays changes nothing.
    bool playMusic(const SoundClip& clip, float fade = 1);
    bool stopMusic(float fade = 1);
    /// Moves a bus's gain to `gain` over `fade` seconds.
    bool setBusGain(AudioBus bus, float gain, float fade = 0.05f);
    /// Main thread: the gain the bus was last told to move to (1 until told).
    float busTarget(AudioBus bus) const { return _busTarget[static_cast<int>(bus)]; }
    /// Lowers the music to `gain` at once (a short slope), holds it `seconds`, then lets it back.
    bool duckMusic(float gain, float seconds);
    /// While paused the output is silent, effects are dropped and the music keeps its place.
    /// Each reason (a bit: the app's pause, an advertisement, ...) holds the pause until it is
    /// released; the mixer plays again once none holds it.
    bool setPaused(bool paused, unsigned reason = 1);
    bool paused() const { return _pauseReasons != 0; }
    /// Nothing can sound: paused, or both buses asked down to silence (the player's sound and
    /// music switches off). A device may stop pulling samples meanwhile.
    bool silent() const { return paused() || (_busTarget[0] <= 0 && _busTarget[1] <= 0); }

    /// Audio thread: applies the waiting commands, then writes `frames` samples of the mix to
    /// `out`, and of each bus (before the limiter) to the stems when they are given.
    void mix(float* out, int frames, float* effectsStem = nullptr, float* musicStem = nullptr);
    /// Audio thread: as mix() when nobody listens (a headless run that keeps nothing): the
    /// commands applied, voices, fades and gains moved on by `frames`, no sample made.
    void skip(int frames);

    // Any thread.
    /// Effect and music voices started since the mixer was made.
    std::uint64_t voicesStarted() const { return _started.load(std::memory_order_relaxed); }
    std::uint64_t voicesStolen() const { return _stolen.load(std::memory_order_relaxed); }
    /// Commands lost to a full ring.
    std::uint64_t commandsDropped() const { return _dropped.load(std::memory_order_relaxed); }
    /// Voices sounding after the last mix.
    int activeVoices() const { return _active.load(std::memory_order_relaxed); }
    /// Unique to this mixer in the process (an address may be reused by the next one).
    std::uint64_t serial() const { return _serial; }

private:
    enum class Op : std::uint8_t { Play, Music, StopMusic, BusGain, Duck, Pause };
    struct Command {
        Op op;
        AudioBus bus;
        const SoundClip* clip;
        float a, b;
    };
    struct Voice {
        const SoundClip* clip = nullptr;
        double position = 0, step = 1;
        float gain = 1;
        std::uint64_t order = 0;
    };
    struct MusicVoice {
        const SoundClip* clip = nullptr;
        double position = 0, step = 1;
        float fade = 0, fadeTarget = 0, fadeStep = 0;
    };
    struct Ramp {
        float value = 1, target = 1, step = 0;
        float skip(int n) {
            if (value != target) {
                value += step * float(n);
                if ((step > 0 && value >= target) || (step < 0 && value <= target)) value = target;
            }
            return value;
        }
        float next() {
            if (value != target) {
                value += step;
                if ((step > 0 && value >= target) || (step < 0 && value <= target)) value = target;
            }
            return value;
        }
        void to(float goal, float seconds, int rate);
    };

    bool post(const Command& c);
    unsigned _pauseReasons = 0;             // main thread
    std::array<float, 2> _busTarget{1, 1};  // main thread: each bus's last asked gain
    void apply(const Command& c);
    void startVoice(const SoundClip& clip, float pitch, float volume);
    void startMusic(const SoundClip& clip, float fade);
    void fadeMusicOut(MusicVoice& v, float fade);
    void countActive();

    AudioCommandQueue<Command, 512> _commands;
    int _rate = 48000;
    // Owned by the audio thread.
    std::array<Voice, kVoices> _voices{};
    std::array<MusicVoice, 2> _music{};
    std::uint64_t _order = 0;
    Ramp _effectsGain, _musicGain, _duck;
    int _duckHold = 0;  // samples left at the ducked level
    float _envelope = 0;
    float _release = 0.9995f;
    bool _paused = false;

    std::atomic<std::uint64_t> _started{0}, _stolen{0}, _dropped{0};
    std::atomic<int> _active{0};
    const std::uint64_t _serial = nextSerial();
    static std::uint64_t nextSerial();
};

}  // namespace engine
