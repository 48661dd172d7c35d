#pragma once
/// The few building blocks the game's sounds are made of: tones with a pitch glide, a bell-like
/// frequency modulation and a smooth envelope; filtered noise; an echo; a low-pass filter.
/// Buffers are mono floats at the buffer's own rate. A buffer marked `loop` wraps what runs past
/// its end round to its start, so a music loop joins seamlessly.
#include <cstdint>
#include <vector>

struct Velmora_SoundBuffer {
    int rate = 48000;
    bool loop = false;
    std::vector<float> samples;

    static Velmora_SoundBuffer ofSeconds(double seconds, int rate = 48000, bool loop = false);
};

struct Velmora_Tone {
    double at = 0;        ///< start, seconds
    double length = 0.3;  ///< seconds, the last 10 ms tapered to silence
    double freq = 440;    ///< Hz at the start
    double glideTo = 0;   ///< Hz reached after `glide` seconds (0: no glide)
    double glide = 0.05;
    double amp = 0.5;
    double attack = 0.005;         ///< seconds of linear rise
    double decay = 0.2;            ///< time constant of the exponential fall, seconds (0: held)
    double second = 0, third = 0;  ///< level of the 2nd and 3rd harmonics
    double fmRatio = 0,
           fmIndex = 0;  ///< bell: modulator at freq * ratio, index falling with the envelope
    double vibrato = 0, vibratoRate = 5;  ///< depth as a ratio of freq, rate in Hz
    double release = 0;                   ///< seconds of fade at the end instead of the 10 ms taper
};

class Velmora_SoundSynth {
public:
    static void addTone(Velmora_SoundBuffer& b, const Velmora_Tone& t);
    /// Noise through a band-pass whose centre moves from `fromHz` to `toHz` and back under a
    /// raised-sine envelope peaking at `amp`.
    static void addSweptNoise(Velmora_SoundBuffer& b, double at, double length, double fromHz,
                              double toHz, double amp, double q = 1.5, std::uint32_t seed = 1);
    /// A burst of noise with an exponential fall (percussion), high-passed above `cutHz`.
    static void addNoiseHit(Velmora_SoundBuffer& b, double at, double decay, double amp,
                            double cutHz, std::uint32_t seed = 7);
    static void lowPass(Velmora_SoundBuffer& b, double cutHz);
    /// Feedback echo: `delay` seconds, `feedback` per repeat, `mix` of the echoes added.
    static void echo(Velmora_SoundBuffer& b, double delay, double feedback, double mix);
    /// Scales so the largest sample is `peak`; returns the factor.
    static float normalize(Velmora_SoundBuffer& b, float peak);
    static void scale(Velmora_SoundBuffer& b, float factor);
    /// Fades the last `seconds` to silence, so an echo's tail ends without a click.
    static void fadeOut(Velmora_SoundBuffer& b, double seconds);
    /// Hz of a MIDI note number (69 = A4 = 440 Hz).
    static double note(double midi);
};
