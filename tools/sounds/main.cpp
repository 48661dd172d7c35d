// velmora-sounds: the game's synthesised sounds measured, and optionally written out to listen to.
//   velmora-sounds          one line per sound: length, peak and loudest RMS (dBFS), pitch and
//                           brightness (Hz), and how long the synthesis took
//   velmora-sounds DIR      the same, and each sound through the mixer as DIR/<name>.wav
//                           (48 kHz mono), plus DIR/run.wav: a run of ten swallows over the music
//   velmora-sounds --analyse FILE.wav
//                           a capture (velmora --headless --sound-capture FILE.wav) measured:
//                           peak and loudness overall, then per second with its brightness
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/capture_audio_device.h"
#include "engine/audio/signal_stats.h"
#include "game/sound/sound.h"
#include "game/sound/sound_bank.h"

namespace {

using engine::SignalStats;

void writeThroughMixer(const std::string& path, const engine::SoundClip& clip, bool music) {
    engine::AudioMixer mixer;
    engine::CaptureAudioDevice capture(mixer, 0);
    if (!capture.writeWav(path)) return;
    if (music)
        mixer.playMusic(clip, 0.01f);
    else
        mixer.play(clip);
    capture.mixSeconds(clip.seconds() + 0.05);
}

void writeRun(const std::string& path) {
    engine::AudioMixer mixer;
    engine::CaptureAudioDevice capture(mixer, 0);
    if (!capture.writeWav(path)) return;
    mixer.setBusGain(engine::AudioBus::Effects, Velmora_Sound::EffectsLevel, 0);
    mixer.setBusGain(engine::AudioBus::Music, Velmora_Sound::MusicLevel, 0);
    mixer.playMusic(Velmora_SoundBank::Get(Velmora_SoundName::PlayMusic), 0.5f);
    capture.mixSeconds(1.0);
    for (int i = 0; i < 10; ++i) {
        mixer.play(Velmora_SoundBank::Get(Velmora_SoundName::Pop), Velmora_Sound::RunPitch(i),
                   1.0f - 0.03f * float(i));
        capture.mixSeconds(0.12);
    }
    capture.mixSeconds(1.0);
    mixer.duckMusic(0.25f, 2.4f);
    mixer.play(Velmora_SoundBank::Get(Velmora_SoundName::Win));
    capture.mixSeconds(4.0);
}

// The samples of a 16-bit mono PCM WAV file as the capture writes it; empty when it is not one.
std::vector<float> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out;
    if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF" ||
        std::string(bytes.data() + 8, 8) != "WAVEfmt ")
        return out;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        out.push_back(float(std::int16_t(std::uint16_t(std::uint8_t(bytes[i])) |
                                         std::uint16_t(std::uint8_t(bytes[i + 1]) << 8))) /
                      32767.0f);
    return out;
}

int analyse(const std::string& path) {
    const std::vector<float> s = readWav(path);
    if (s.empty()) {
        std::fprintf(stderr, "velmora-sounds: '%s' is no 16-bit mono WAV capture\n", path.c_str());
        return 1;
    }
    constexpr int kRate = engine::CaptureAudioDevice::kRate;
    const std::span<const float> all(s);
    std::printf("%s: %.1f s, peak %.1f dBFS, RMS %.1f dBFS, loudest 50 ms %.1f dBFS\n",
                path.c_str(), double(s.size()) / kRate,
                SignalStats::decibels(SignalStats::peak(all)),
                SignalStats::decibels(SignalStats::rms(all)),
                SignalStats::decibels(SignalStats::loudestRms(all, kRate / 20)));
    std::printf("%6s %8s %8s %10s\n", "second", "peak dB", "RMS dB", "bright Hz");
    for (std::size_t at = 0; at + kRate <= s.size(); at += kRate) {
        const auto second = all.subspan(at, kRate);
        std::printf("%6zu %8.1f %8.1f %10.0f\n", at / kRate,
                    SignalStats::decibels(SignalStats::peak(second)),
                    SignalStats::decibels(SignalStats::rms(second)),
                    SignalStats::centroidHz(second, kRate, 32768));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--analyse") return analyse(argv[2]);
    const std::string dir = argc > 1 ? argv[1] : "";
    const auto t0 = std::chrono::steady_clock::now();
    Velmora_SoundBank::Get(Velmora_SoundName::Pop);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("synthesis of every sound: %.1f ms\n", ms);
    std::printf("%-11s %7s %8s %9s %9s %10s\n", "sound", "seconds", "peak dB", "loud dB",
                "pitch Hz", "bright Hz");
    for (int i = 0; i < int(Velmora_SoundName::Count); ++i) {
        const auto name = Velmora_SoundName(i);
        const engine::SoundClip& c = Velmora_SoundBank::Get(name);
        const std::span<const float> s(c.samples);
        const std::size_t window = std::size_t(c.sampleRate / 20);  // 50 ms
        std::printf("%-11s %7.2f %8.1f %9.1f %9.0f %10.0f\n", c.name.c_str(), c.seconds(),
                    SignalStats::decibels(SignalStats::peak(s)),
                    SignalStats::decibels(SignalStats::loudestRms(s, window)),
                    SignalStats::dominantHz(s, c.sampleRate),
                    SignalStats::centroidHz(s, c.sampleRate));
        const bool music =
            name == Velmora_SoundName::MenuMusic || name == Velmora_SoundName::PlayMusic;
        if (!dir.empty()) writeThroughMixer(dir + "/" + c.name + ".wav", c, music);
    }
    if (!dir.empty()) writeRun(dir + "/run.wav");
    return 0;
}
