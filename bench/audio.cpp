// Sound costs: the main thread's part of a frame of the game's sounds, the audio thread's mixing
// with 24 voices (as a share of one core), and the latency from a play call to the first sample in
// an SDL device's buffer (SDL's disk driver, paced like a sound card, when SDL_AUDIODRIVER is not
// set: this machine may have no sound card).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/sdl_audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/sound/sound.h"
#include "game/sound/sound_bank.h"

namespace {

// What a busy frame of play asks for: three swallows, a coin, a button, and the music it has.
void BM_MainThreadSoundsOfAFrame(benchmark::State& state) {
    engine::Engine engine;
    Velmora_SoundBank::Get(
        Velmora_SoundName::Pop);  // synthesised before, as the game does at start
    float block[1];
    for (auto _ : state) {
        Velmora_Sound::Swallow();
        Velmora_Sound::Swallow();
        Velmora_Sound::Swallow();
        Velmora_Sound::Play(Velmora_SoundName::Coin);
        Velmora_Sound::Play(Velmora_SoundName::Tap);
        Velmora_Sound::Music(Velmora_SoundName::PlayMusic);
        // The audio thread's turn, so the ring never fills (one sample: a conservative extra).
        engine.audio().mix(block, 1);
    }
}
BENCHMARK(BM_MainThreadSoundsOfAFrame);

// One device buffer (512 samples at 48 kHz, 10.7 ms) mixed with every voice busy and the music
// crossfading; core_share is the audio thread's time over the buffer's (0.03 = 3 % of a core).
void BM_AudioThreadBufferWith24Voices(benchmark::State& state) {
    engine::AudioMixer mixer;
    mixer.setSampleRate(48000);
    const auto& music = Velmora_SoundBank::Get(Velmora_SoundName::MenuMusic);
    // Effects long enough to sound for the whole run: the music loop played as an effect.
    for (int i = 0; i < engine::AudioMixer::kVoices; ++i)
        mixer.play(music, 0.5f + 0.05f * float(i), 0.05f);
    mixer.playMusic(Velmora_SoundBank::Get(Velmora_SoundName::PlayMusic), 0.01f);
    mixer.playMusic(music, 1000);  // a crossfade for the whole run: both music voices busy
    constexpr int kFrames = 512;
    std::vector<float> out(kFrames);
    for (auto _ : state) {
        mixer.mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        // A voice that came to its end is started again: all of them stay busy.
        for (int n = mixer.activeVoices(); n < engine::AudioMixer::kVoices + 2; ++n)
            mixer.play(music, 1, 0.05f);
    }
    state.counters["core_share"] =
        benchmark::Counter(double(kFrames) / 48000, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioThreadBufferWith24Voices)->Unit(benchmark::kMicrosecond);

// From the main thread's play call to the audio callback that starts the voice at the head of
// the buffer it fills. Calls come at random points of the device's period.
void BM_DesktopPlayToDeviceBuffer(benchmark::State& state) {
    if (!std::getenv("SDL_AUDIODRIVER")) {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    engine::AudioMixer mixer;
    auto device = engine::openSdlAudio(mixer);
    if (!device) {
        state.SkipWithError("no SDL audio device");
        return;
    }
    const auto& pop = Velmora_SoundBank::Get(Velmora_SoundName::Pop);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> phase(0, 11000);
    double worst = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        const auto before = mixer.voicesStarted();
        const auto t0 = std::chrono::steady_clock::now();
        mixer.play(pop);
        while (mixer.voicesStarted() == before)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_DesktopPlayToDeviceBuffer)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
