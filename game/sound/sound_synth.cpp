/*
 * Renders and shapes sound in place on a buffer of samples. The add functions mix into what is
 * already there, so a sound is layered by calling them in turn on one buffer; echo, low-pass,
 * normalise, scale and fade then rework the result. With `loop` set, positions wrap, and the echo
 * and low-pass treat the end as coming before the start. Nothing limits the sum while layers are
 * added, so the level is set by a later normalize() or scale().
 */
#include "game/sound/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kTaper = 0.01;

// Where sample i of a sound written at `start` lands; -1 when outside a buffer that does not loop.
long long slot(const Velmora_SoundBuffer& b, long long i) {
    const auto n = static_cast<long long>(b.samples.size());
    // The added n mends the negative remainder of C++: with n = 100, -5 gives 95 and 105 gives 5.
    if (b.loop) return ((i % n) + n) % n;
    return i >= 0 && i < n ? i : -1;
}

// sin(2 pi x) from a table: the synthesis makes millions of samples at load time.
double sine(double turns) {
    constexpr int kSize = 4096;
    static const auto table = [] {
        std::array<float, kSize + 1> t{};
        for (int i = 0; i <= kSize; ++i) t[std::size_t(i)] = float(std::sin(kTwoPi * i / kSize));
        return t;
    }();
    auto whole = static_cast<long long>(turns);
    // The cast rounds toward zero: -0.25 gives 0, then -1 here, so the fraction is 0.75. Phase
    // modulation can make turns negative.
    if (double(whole) > turns) --whole;  // floor, without a library call
    const double x = (turns - double(whole)) * kSize;
    const auto i = static_cast<std::size_t>(x);
    const double frac = x - double(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
}

struct Noise {
    std::uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soon, so the top 24 are used: divided, they span
        // 0 to just under 2, and the result -1 to just under 1.
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }
};

}  // namespace

Velmora_SoundBuffer Velmora_SoundBuffer::ofSeconds(double seconds, int rate, bool loop) {
    Velmora_SoundBuffer b;
    b.rate = rate;
    b.loop = loop;
    // At least one sample, as the wrapping code divides by the size; zeros, as the writers add.
    b.samples.assign(static_cast<std::size_t>(std::max(1.0, std::round(seconds * rate))), 0.0f);
    return b;
}

double Velmora_SoundSynth::note(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12);
}

void Velmora_SoundSynth::addTone(Velmora_SoundBuffer& b, const Velmora_Tone& t) {
    const double dt = 1.0 / b.rate;
    const auto n = static_cast<long long>(b.samples.size());
    const auto start = static_cast<long long>(std::llround(t.at * b.rate));
    const auto count = static_cast<long long>(t.length * b.rate);
    const double end = t.release > 0 ? t.release : kTaper;
    const double tailFrom = t.length - end;
    // Multiplied in once a sample after the attack, which saves an exp() call each time: with
    // decay 0.2 the level is down to 37% after 0.2 s.
    const double fall = t.decay > 0 ? std::exp(-dt / t.decay) : 1.0;  // the decay, one sample of it
    // At least one sample long, so a glide of 0 reaches glideTo by the second sample without
    // dividing by zero.
    const double glideEnd = t.glideTo > 0 ? std::max(t.glide, dt) : 0;
    const double glideRatio = t.glideTo > 0 ? t.glideTo / t.freq : 1;
    double phase = 0, modPhase = 0, decay = 1;  // phases in turns
    long long k = b.loop ? ((start % n) + n) % n : start;
    for (long long i = 0; i < count; ++i, ++k) {
        if (b.loop && k == n) k = 0;
        if (!b.loop && k >= n) break;
        const double time = double(i) * dt;
        double f = t.freq;
        // Equal ratios in equal times, as the ear hears pitch: halfway from 330 to 560 Hz is about
        // 430, not 445.
        if (time < glideEnd)
            f *= std::pow(glideRatio, time / glideEnd);
        else if (glideEnd > 0)
            f = t.glideTo;
        if (t.vibrato > 0)
            f *= 1 + t.vibrato * sine(t.vibratoRate * time) * std::min(1.0, time / 0.3);
        double env = time < t.attack ? time / t.attack : 1.0;
        if (time > t.attack) decay *= fall;
        env *= decay;
        // For length 0.2 and no release, the fall starts at 0.19 s and has reached half at 0.195
        // s.
        if (time > tailFrom) env *= std::max(0.0, (t.length - time) / end);
        double p = phase;
        if (t.fmIndex > 0) {
            // The offset goes into p and not into phase, so the carrier's own pitch does not
            // drift. Dividing by kTwoPi turns an index in radians into turns: 1.1 becomes about
            // 0.175.
            p += t.fmIndex / kTwoPi * env * sine(modPhase);
            modPhase += f * t.fmRatio * dt;
            if (modPhase >= 1) modPhase -= std::floor(modPhase);
        }
        double v = sine(p);
        if (t.second > 0) v += t.second * sine(2 * p);
        if (t.third > 0) v += t.third * sine(3 * p);
        phase += f * dt;
        if (phase >= 1) phase -= 1;
        if (k >= 0) b.samples[std::size_t(k)] += float(v * env * t.amp);
    }
}

void Velmora_SoundSynth::addSweptNoise(Velmora_SoundBuffer& b, double at, double length,
                                       double fromHz, double toHz, double amp, double q,
                                       std::uint32_t seed) {
    Noise noise{seed};
    const auto start = static_cast<long long>(std::llround(at * b.rate));
    const auto count = static_cast<long long>(length * b.rate);
    double low = 0, band = 0;  // state-variable filter
    for (long long i = 0; i < count; ++i) {
        const double x = double(i) / double(count);
        const double window = std::sin(3.141592653589793 * x);
        const double centre = fromHz * std::pow(toHz / fromHz, std::sin(3.141592653589793 * x));
        // The cap at a sixth of the rate keeps f at or below 1, where this kind of filter stays
        // stable.
        const double f = 2 * std::sin(3.141592653589793 * std::min(centre, b.rate / 6.0) / b.rate);
        const double high = noise.next() - low - band / q;
        band += f * high;
        low += f * band;
        if (const long long k = slot(b, start + i); k >= 0)
            b.samples[std::size_t(k)] += float(band * window * window * amp);
    }
}

void Velmora_SoundSynth::addNoiseHit(Velmora_SoundBuffer& b, double at, double decay, double amp,
                                     double cutHz, std::uint32_t seed) {
    Noise noise{seed};
    const auto start = static_cast<long long>(std::llround(at * b.rate));
    const auto count = static_cast<long long>(decay * 6 * b.rate);
    const double a = std::exp(-kTwoPi * cutHz / b.rate);
    double lowState = 0;
    for (long long i = 0; i < count; ++i) {
        const double x = noise.next();
        lowState = a * lowState + (1 - a) * x;
        const double env =
            std::exp(-double(i) / (decay * b.rate)) * std::min(1.0, double(i) / (0.001 * b.rate));
        if (const long long k = slot(b, start + i); k >= 0)
            b.samples[std::size_t(k)] += float((x - lowState) * env * amp);
    }
}

void Velmora_SoundSynth::lowPass(Velmora_SoundBuffer& b, double cutHz) {
    const float a = float(std::exp(-kTwoPi * cutHz / b.rate));
    for (int pole = 0; pole < 2; ++pole) {
        float state = 0;
        // A loop's start follows its end: the filter hears the end first.
        if (b.loop)
            for (float s : b.samples) state = a * state + (1 - a) * s;
        for (float& s : b.samples) {
            state = a * state + (1 - a) * s;
            s = state;
        }
    }
}

void Velmora_SoundSynth::echo(Velmora_SoundBuffer& b, double delay, double feedback, double mix) {
    const auto d = static_cast<std::size_t>(std::max(1.0, delay * b.rate));
    const std::size_t n = b.samples.size();
    std::vector<float> wet(n, 0.0f);
    // wet[i] = dry[i - d] + feedback * wet[i - d]; a loop goes round until the repeats have died.
    const int rounds =
        b.loop ? 1 + int(std::ceil(std::log(0.001) / std::log(std::max(feedback, 0.01)) *
                                   double(d) / double(n)))
               : 1;
    // The menu loop's delay of 11,250 samples in 480,000 with feedback 0.35 makes rounds 1 +
    // ceil(0.154) = 2; the second round carries repeats from the end into the start.
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < n; ++i) {
            if (!b.loop && i < d) continue;
            // Adding n before subtracting keeps the unsigned index from going below zero; d % n
            // covers a delay longer than the buffer.
            const std::size_t from = (i + n - d % n) % n;
            wet[i] = b.samples[from] + float(feedback) * wet[from];
        }
    for (std::size_t i = 0; i < n; ++i) b.samples[i] += float(mix) * wet[i];
}

float Velmora_SoundSynth::normalize(Velmora_SoundBuffer& b, float peak) {
    float top = 0;
    for (float s : b.samples) top = std::max(top, std::fabs(s));
    // A silent buffer stays as it is, since dividing by its peak would be dividing by zero.
    if (top <= 0) return 1;
    const float factor = peak / top;
    scale(b, factor);
    return factor;
}

void Velmora_SoundSynth::fadeOut(Velmora_SoundBuffer& b, double seconds) {
    const std::size_t n = std::min(b.samples.size(), static_cast<std::size_t>(seconds * b.rate));
    // i counts back from the end: the last sample gets 0 and the first faded one (n - 1) / n.
    for (std::size_t i = 0; i < n; ++i) b.samples[b.samples.size() - 1 - i] *= float(i) / float(n);
}

void Velmora_SoundSynth::scale(Velmora_SoundBuffer& b, float factor) {
    for (float& s : b.samples) s *= factor;
}
