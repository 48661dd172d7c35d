#include "game/sound/sound_bank.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "game/sound/sound_synth.h"

namespace {

using S = Velmora_SoundSynth;
using Buffer = Velmora_SoundBuffer;

// The loops hold soft pads and bells under a 4 kHz low-pass: 24 kHz keeps all of it at half the
// memory and synthesis time.
constexpr int kMusicRate = 24000;

// Soft, round timbres throughout: sines with a touch of harmonics, gentle attacks, and a
// low-pass over anything with noise, so that the hundredth hearing still sounds friendly.

Buffer pop() {
    Buffer b = Buffer::ofSeconds(0.2);
    S::addTone(b, {.length = 0.2,
                   .freq = 330,
                   .glideTo = 560,
                   .glide = 0.04,
                   .amp = 1,
                   .attack = 0.003,
                   .decay = 0.045,
                   .second = 0.18});
    S::addTone(b, {.length = 0.08,
                   .freq = 990,
                   .glideTo = 1300,
                   .glide = 0.03,
                   .amp = 0.12,
                   .attack = 0.002,
                   .decay = 0.015});
    S::lowPass(b, 5000);
    // Levelled last, because the low-pass changes the peak; the other effects keep the same order.
    S::normalize(b, 0.5f);
    return b;
}

Buffer fail() {
    Buffer b = Buffer::ofSeconds(0.5);
    S::addTone(b, {.length = 0.5,
                   .freq = 210,
                   .glideTo = 120,
                   .glide = 0.16,
                   .amp = 1,
                   .attack = 0.004,
                   .decay = 0.13,
                   .third = 0.3});
    S::addTone(b, {.length = 0.25,
                   .freq = 85,
                   .glideTo = 60,
                   .glide = 0.1,
                   .amp = 0.6,
                   .attack = 0.002,
                   .decay = 0.06});
    S::addNoiseHit(b, 0, 0.02, 0.12, 150);
    S::lowPass(b, 1100);
    S::normalize(b, 0.55f);
    return b;
}

// After 4.5 time constants the level is down to about 1%, so the tone can end there almost
// unheard: decay 0.5 makes it 2.25 s long. fmRatio 2 puts the modulator an octave above the note.
Velmora_Tone bell(double at, double midi, double amp, double decay = 0.5) {
    return {.at = at,
            .length = decay * 4.5,
            .freq = S::note(midi),
            .amp = amp,
            .attack = 0.004,
            .decay = decay,
            .fmRatio = 2.0,
            .fmIndex = 1.1};
}

Buffer win() {
    Buffer b = Buffer::ofSeconds(2.4);
    const double notes[] = {72, 76, 79, 84};  // C E G C, rising
    for (int i = 0; i < 4; ++i) S::addTone(b, bell(0.1 * i, notes[i], 0.5, 0.32));
    // Lasts 0.45 * 4.5 = 2.025 s and so would end at 2.445 s, past the 2.4 s buffer; addTone()
    // drops the rest and the fade in clip() smooths the cut.
    S::addTone(b, bell(0.42, 88, 0.22, 0.45));
    // A warm chord under the last bells.
    for (double m : {60.0, 64.0, 67.0})
        S::addTone(b, {.at = 0.3,
                       .length = 1.6,
                       .freq = S::note(m),
                       .amp = 0.16,
                       .attack = 0.08,
                       .decay = 0.7,
                       .second = 0.2,
                       .release = 0.6});
    S::echo(b, 0.16, 0.3, 0.25);
    S::lowPass(b, 6000);
    S::normalize(b, 0.55f);
    return b;
}

Buffer lose() {
    Buffer b = Buffer::ofSeconds(2.0);
    const double notes[] = {67, 63, 60};  // G E-flat C, falling: a gentle "oh no"
    // The first two notes last 0.35 s but the next one starts after 0.2 s, so they overlap. The
    // third, from 0.4 to 1.5 s, is held longer with vibrato and leaves half a second for the echo.
    for (int i = 0; i < 3; ++i)
        S::addTone(b, {.at = 0.2 * i,
                       .length = i == 2 ? 1.1 : 0.35,
                       .freq = S::note(notes[i]),
                       .amp = 0.5,
                       .attack = 0.02,
                       .decay = i == 2 ? 0.45 : 0.25,
                       .second = 0.25,
                       .third = 0.08,
                       .vibrato = i == 2 ? 0.012 : 0,
                       .release = 0.08});
    S::echo(b, 0.18, 0.25, 0.2);
    S::lowPass(b, 2200);
    S::normalize(b, 0.5f);
    return b;
}

Buffer gate() {
    Buffer b = Buffer::ofSeconds(1.8);
    // The sweep climbs from 300 to 1600 Hz by 0.8 s and is back at 300 Hz by 1.6 s; both bells
    // start on its way up.
    S::addSweptNoise(b, 0, 1.6, 300, 1600, 0.9, 2.0);
    S::addTone(b, bell(0.15, 79, 0.18, 0.35));
    S::addTone(b, bell(0.55, 86, 0.14, 0.4));
    S::lowPass(b, 4000);
    S::normalize(b, 0.4f);
    return b;
}

Buffer coin() {
    Buffer b = Buffer::ofSeconds(0.35);
    S::addTone(b, bell(0, 91, 0.5, 0.05));
    S::addTone(b, bell(0.055, 96, 0.6, 0.08));
    S::lowPass(b, 9000);
    S::normalize(b, 0.3f);
    return b;
}

Buffer coins() {
    Buffer b = Buffer::ofSeconds(1.3);
    const double steps[] = {0, 2, 4, 7, 9, 12, 14, 16};  // a pentatonic climb
    for (int i = 0; i < 8; ++i) S::addTone(b, bell(0.08 * i, 84 + steps[i], 0.4, 0.07));
    // Note 103 is 19 semitones above 84, the next step of the climb, and 0.64 s is the next slot
    // of 0.08 s.
    S::addTone(b, bell(0.64, 103, 0.25, 0.18));
    S::echo(b, 0.12, 0.25, 0.2);
    S::lowPass(b, 9000);
    S::normalize(b, 0.38f);
    return b;
}

Buffer buy() {
    Buffer b = Buffer::ofSeconds(1.5);
    S::addTone(b, bell(0, 84, 0.45, 0.12));
    S::addTone(b, bell(0.09, 91, 0.5, 0.3));
    for (double m : {67.0, 72.0, 76.0})
        S::addTone(b, {.at = 0.09,
                       .length = 1.0,
                       .freq = S::note(m),
                       .amp = 0.12,
                       .attack = 0.03,
                       .decay = 0.4,
                       .second = 0.2,
                       .release = 0.3});
    S::echo(b, 0.14, 0.3, 0.22);
    S::lowPass(b, 7000);
    S::normalize(b, 0.48f);
    return b;
}

Buffer tap() {
    // clip() fades the last 50 of these 70 ms, so the peak has to come within the first 20 ms; the
    // 1 ms attack sees to that.
    Buffer b = Buffer::ofSeconds(0.07);
    S::addTone(b, {.length = 0.07,
                   .freq = 1050,
                   .glideTo = 720,
                   .glide = 0.02,
                   .amp = 1,
                   .attack = 0.001,
                   .decay = 0.016});
    S::lowPass(b, 6000);
    S::normalize(b, 0.22f);
    return b;
}

Buffer tick() {
    Buffer b = Buffer::ofSeconds(0.12);
    S::addTone(b, {.length = 0.12, .freq = 1400, .amp = 1, .attack = 0.0008, .decay = 0.018});
    S::addTone(b, {.length = 0.06, .freq = 2390, .amp = 0.35, .attack = 0.0008, .decay = 0.008});
    S::addNoiseHit(b, 0, 0.004, 0.3, 2000);
    S::lowPass(b, 7000);
    S::normalize(b, 0.3f);
    return b;
}

// "Uh-uh": two short low notes, the second lower, soft enough to repeat on every refused tap.
Buffer deny() {
    Buffer b = Buffer::ofSeconds(0.26);
    for (int i = 0; i < 2; ++i)
        S::addTone(b, {.at = 0.13 * i,
                       .length = 0.11,
                       .freq = i ? 230.0 : 290.0,
                       .amp = 1,
                       .attack = 0.004,
                       .decay = 0.05,
                       .third = 0.25});
    S::lowPass(b, 2500);
    S::normalize(b, 0.3f);
    return b;
}

// The music: eight bars in C major, I - vi - IV - V, two bars a chord, at Tempo. Both loops share
// the pad and the chords; the play loop adds a moving arpeggio, a soft bass and a shaker.
constexpr double kBeat = 60.0 / Velmora_SoundBank::Tempo;
// MIDI note numbers: the bass note first, read only by playBand(), then the pad's three voices
// from low to high. At 0.625 s a beat, a chord's eight beats take 5 s and the four chords fill the
// 20 s loop.
constexpr std::array<std::array<double, 4>, 4> kChords = {{
    {48, 60, 64, 67},  // C
    {45, 57, 60, 64},  // A minor
    {41, 57, 60, 65},  // F
    {43, 55, 59, 62},  // G
}};

// One chord of the pad held, at amplitude 1 per voice, into both loops' shared pad.
void padChord(Buffer& b, int c) {
    // Starts at 1 to leave out the bass. Each voice is two tones 0.12 semitones apart, which beat
    // slowly against each other. A chord sounds for 6.2 s, so its release overlaps the next
    // chord's attack, and the final 1.2 s of the last one wrap into the start of the loop.
    for (int n = 1; n < 4; ++n)
        for (double detune : {-0.06, 0.06})
            S::addTone(b, {.at = c * 8 * kBeat,
                           .length = 8 * kBeat + 1.2,
                           .freq = S::note(kChords[std::size_t(c)][std::size_t(n)] + detune),
                           .amp = 1,
                           .attack = 0.9,
                           .decay = 0,
                           .second = 0.12,
                           .third = 0.04,
                           .vibrato = 0.002,
                           .vibratoRate = 0.35,
                           .release = 1.4});
}

// A slow bell line: the chord's tones, one a beat, rising and falling.
void menuBells(Buffer& b) {
    // Index 0 stands for the lowest pad voice two octaves up, not for the bass. Over C the eight
    // beats give 72, 76, 79, 76, 72, 76, 79, 84.
    const int shape[] = {1, 2, 3, 2, 1, 2, 3, 0};
    for (int beat = 0; beat < Velmora_SoundBank::LoopBeats; ++beat) {
        const auto& chord = kChords[std::size_t(beat / 8)];
        const int k = shape[beat % 8];
        const double midi = (k == 0 ? chord[1] + 12 : chord[std::size_t(k)]) + 12;
        S::addTone(b, bell(beat * kBeat, midi, beat % 2 ? 0.045 : 0.06, 0.45));
    }
}

// An arpeggio in eighths, a soft bass every other beat and a shaker between the beats.
void playBand(Buffer& b) {
    const int shape[] = {1, 2, 3, 0, 3, 2, 1, 2};
    // Sixteen eighths make a chord's eight beats, hence step / 16 here against beat / 8 below.
    // Over C the figure runs 72, 76, 79, 84, 79, 76, 72, 76.
    for (int step = 0; step < Velmora_SoundBank::LoopBeats * 2; ++step) {
        const auto& chord = kChords[std::size_t(step / 16)];
        const int k = shape[step % 8];
        const double midi = (k == 0 ? chord[1] + 12 : chord[std::size_t(k)]) + 12;
        S::addTone(b, bell(step * kBeat / 2, midi, step % 2 ? 0.035 : 0.05, 0.25));
    }
    for (int beat = 0; beat < Velmora_SoundBank::LoopBeats; beat += 2) {
        const double root = kChords[std::size_t(beat / 8)][0];
        S::addTone(b, {.at = beat * kBeat,
                       .length = 1.2,
                       .freq = S::note(root),
                       .amp = 0.2,
                       .attack = 0.01,
                       .decay = 0.35,
                       .second = 0.3,
                       .release = 0.2});
    }
    // A seed per beat gives each hit its own noise; one shared seed would repeat the same burst 32
    // times.
    for (int beat = 0; beat < Velmora_SoundBank::LoopBeats; ++beat)
        S::addNoiseHit(b, (beat + 0.5) * kBeat, 0.025, 0.03, 5000, 11u + unsigned(beat));
}

engine::SoundClip clip(Velmora_SoundName name, Buffer b) {
    // A loop is left alone: fading its end would put a gap at the join.
    if (!b.loop) S::fadeOut(b, 0.05);
    return {Velmora_SoundBank::Name(name), b.rate, std::move(b.samples)};
}

// The clips, made in small steps: the launch splash runs one a frame, so no frame stalls for
// long (the music alone is a few hundred milliseconds of work in a browser).
struct Bank {
    using N = Velmora_SoundName;
    // Indexed by Velmora_SoundName. A name that no step puts a clip for keeps a
    // default-constructed one, so a new sound needs an enum entry, a step and a case in Name().
    std::array<engine::SoundClip, std::size_t(N::Count)> clips;
    std::vector<std::function<void()>> steps;
    std::size_t done = 0;
    double ms = 0;
    Buffer pad = Buffer::ofSeconds(Velmora_SoundBank::LoopBeats * kBeat, kMusicRate, true);
    Buffer menu, play;

    Bank() {
        for (const auto& effect :
             std::initializer_list<std::pair<N, Buffer (*)()>>{{N::Pop, pop},
                                                               {N::Fail, fail},
                                                               {N::Win, win},
                                                               {N::Lose, lose},
                                                               {N::Gate, gate},
                                                               {N::Coin, coin},
                                                               {N::Coins, coins},
                                                               {N::Buy, buy},
                                                               {N::Tap, tap},
                                                               {N::Tick, tick},
                                                               {N::Deny, deny}})
            steps.push_back([this, effect] { put(effect.first, effect.second()); });
        for (int c = 0; c < 4; ++c) steps.push_back([this, c] { padChord(pad, c); });
        steps.push_back([this] {
            menu = pad;
            S::scale(menu, 0.06f);
            menuBells(menu);
        });
        steps.push_back([this] {
            S::echo(menu, kBeat * 0.75, 0.35, 0.3);
            S::lowPass(menu, 3200);
        });
        steps.push_back([this] {
            play = pad;
            S::scale(play, 0.045f);
            playBand(play);
        });
        steps.push_back([this] {
            S::echo(play, kBeat * 0.75, 0.3, 0.25);
            S::lowPass(play, 4000);
            // The two loops at one level, so the crossfade neither swells nor dips.
            float top = 0;
            for (const Buffer* m : {&menu, &play})
                for (float v : m->samples) top = std::max(top, std::fabs(v));
            for (Buffer* m : {&menu, &play}) S::scale(*m, top > 0 ? 0.5f / top : 1);
            put(N::MenuMusic, std::move(menu));
            put(N::PlayMusic, std::move(play));
            pad = {};
        });
    }
    void put(N n, Buffer b) { clips[std::size_t(n)] = clip(n, std::move(b)); }

    // Runs the next step; false once every clip is made.
    bool step() {
        if (done == steps.size()) return false;
        const auto start = std::chrono::steady_clock::now();
        steps[done++]();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
        if (done < steps.size()) return true;
        steps.clear();
        steps.shrink_to_fit();
        done = 0;
        return false;
    }
    // Said once, on the main thread (the log's listeners, the trace among them, live there).
    bool said = false;
    void say() {
        if (said) return;
        said = true;
        engine::Log::info(fmt::format("sounds: {} made in {:.0f} ms", clips.size(), ms));
    }
};

// Never destroyed: an audio thread may still read a clip while the process ends.
Bank& bank() {
    static Bank* b = new Bank();
    return *b;
}

#ifndef __EMSCRIPTEN__
// Beside a thread, the clips are made by one worker while the launch runs, so no frame of the
// main thread carries them; the page has no threads and makes them a step a frame.
struct Maker {
    std::mutex mutex;
    std::condition_variable made;
    bool started = false, done = false;
};

Maker& maker() {
    static Maker* m = new Maker();
    return *m;
}

void startMaking() {
    Maker& m = maker();
    std::lock_guard lock(m.mutex);
    if (m.started) return;
    m.started = true;
    std::thread([&m] {
        while (bank().step()) {
        }
        std::lock_guard done(m.mutex);
        m.done = true;
        m.made.notify_all();
    }).detach();  // its state is never destroyed, so it may outlive main
}
#endif

}  // namespace

const engine::SoundClip& Velmora_SoundBank::Get(Velmora_SoundName name) {
    Bank& b = bank();
#ifdef __EMSCRIPTEN__
    while (b.step()) {
    }
#else
    startMaking();
    Maker& m = maker();
    std::unique_lock lock(m.mutex);
    m.made.wait(lock, [&m] { return m.done; });
#endif
    b.say();
    const auto i = std::size_t(name) < b.clips.size() ? std::size_t(name) : 0;
    return b.clips[i];
}

bool Velmora_SoundBank::Prepare() {
#ifdef __EMSCRIPTEN__
    const bool more = bank().step();
#else
    startMaking();
    std::unique_lock lock(maker().mutex);
    const bool more = !maker().done;
    lock.unlock();
#endif
    if (!more) bank().say();
    return more;
}

const char* Velmora_SoundBank::Name(Velmora_SoundName name) {
    switch (name) {
        case Velmora_SoundName::Pop:
            return "pop";
        case Velmora_SoundName::Fail:
            return "fail";
        case Velmora_SoundName::Win:
            return "win";
        case Velmora_SoundName::Lose:
            return "lose";
        case Velmora_SoundName::Gate:
            return "gate";
        case Velmora_SoundName::Coin:
            return "coin";
        case Velmora_SoundName::Coins:
            return "coins";
        case Velmora_SoundName::Buy:
            return "buy";
        case Velmora_SoundName::Tap:
            return "tap";
        case Velmora_SoundName::Tick:
            return "tick";
        case Velmora_SoundName::Deny:
            return "deny";
        case Velmora_SoundName::MenuMusic:
            return "music.menu";
        case Velmora_SoundName::PlayMusic:
            return "music.play";
        case Velmora_SoundName::Count:
            break;
    }
    return "unknown";
}
