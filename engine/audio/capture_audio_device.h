#pragma once
/// The audio output of headless runs and tests: it mixes on the main thread as the platform's
/// clock advances (at the start of each frame, so what a frame asked for starts at that frame's
/// time), and keeps the samples in memory when asked, or streams them to a WAV file.
/// Sample 0 is at the clock time given to the constructor.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

class AudioMixer;

class CaptureAudioDevice final : public AudioDevice {
public:
    static constexpr int kRate = 48000;

    CaptureAudioDevice(AudioMixer& mixer, double startSeconds);
    ~CaptureAudioDevice() override;
    const char* name() const override { return "capture"; }
    void advanceTo(double seconds) override;

    /// Keeps the mix and each bus's stem from now on (tests).
    void keep(bool on = true);
    /// Streams the mix to a 16-bit mono WAV file from now on; false when it cannot be created.
    bool writeWav(const std::string& path);
    /// Mixes `seconds` more at once, as frames would (tests of the mixer without an engine).
    void mixSeconds(double seconds);

    const std::vector<float>& samples() const { return _mix; }
    const std::vector<float>& effects() const { return _effects; }
    const std::vector<float>& music() const { return _music; }
    /// The index of the kept sample at a time of the clock.
    std::size_t indexOf(double seconds) const;

private:
    void mixFrames(long long frames);
    void closeWav();

    AudioMixer& _mixer;
    double _start;
    long long _mixed = 0;  // frames since _start
    bool _keep = false;
    double _keptFrom = 0;
    std::vector<float> _mix, _effects, _music;
    std::FILE* _wav = nullptr;
    long long _wavFrames = 0;
};

}  // namespace engine
