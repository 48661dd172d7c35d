/*
 * Mixing is driven by a clock position instead of a sound card: advanceTo() turns a time into a
 * frame count, and mixFrames() pulls that many frames from the mixer in blocks. _mixed is the
 * position on that clock, counted in frames from _start. Each block goes to the kept vectors, to
 * the open WAV file, or to both; with neither, the mixer is only moved on.
 */
#include "engine/audio/capture_audio_device.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kBlock = 512;
// A clock that jumps far ahead (a stalled debugger, a long step) is not caught up sample by
// sample beyond this.
constexpr long long kMaxCatchUp = CaptureAudioDevice::kRate * 2;

// Writes the low byte first whatever the host's byte order, as WAV requires; 0x1234 goes out as 34
// 12.
void put16(std::FILE* f, std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff),
                                static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void put32(std::FILE* f, std::uint32_t v) {
    put16(f, std::uint16_t(v & 0xffff));
    put16(f, std::uint16_t(v >> 16));
}

// Writes 44 bytes whatever the frame count, so closeWav() can overwrite the first header without
// touching the samples. The 36 is the part of the header that follows the RIFF size field.
void wavHeader(std::FILE* f, std::uint32_t frames) {
    const std::uint32_t bytes = frames * 2;
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, CaptureAudioDevice::kRate);
    put32(f, CaptureAudioDevice::kRate * 2);
    put16(f, 2);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
}

}  // namespace

CaptureAudioDevice::CaptureAudioDevice(AudioMixer& mixer, double startSeconds)
    : _mixer(mixer), _start(startSeconds) {
    _mixer.setSampleRate(kRate);
}

CaptureAudioDevice::~CaptureAudioDevice() {
    closeWav();
}

void CaptureAudioDevice::keep(bool on) {
    // Turning it on while already on keeps what was collected; only a change from off to on clears
    // the vectors and moves the time of index 0.
    if (on && !_keep) {
        _keptFrom = _start + double(_mixed) / kRate;
        _mix.clear();
        _effects.clear();
        _music.clear();
    }
    _keep = on;
}

std::size_t CaptureAudioDevice::indexOf(double seconds) const {
    // Rounds, because a time such as 0.1 has no exact binary form and truncating could land one
    // sample early. Times before _keptFrom give 0, but there is no upper limit, so the caller
    // checks against the vector's size.
    return static_cast<std::size_t>(std::max(0.0, std::round((seconds - _keptFrom) * kRate)));
}

bool CaptureAudioDevice::writeWav(const std::string& path) {
    closeWav();
    _wav = std::fopen(path.c_str(), "wb");
    if (!_wav) {
        Log::error(fmt::format("sound: cannot write the capture '{}'", path));
        return false;
    }
    wavHeader(_wav, 0);
    _wavFrames = 0;
    return true;
}

void CaptureAudioDevice::closeWav() {
    if (!_wav) return;
    // The sizes are known only now.
    std::fseek(_wav, 0, SEEK_SET);
    wavHeader(_wav, static_cast<std::uint32_t>(_wavFrames));
    if (std::fclose(_wav) != 0) Log::error("sound: the capture file is incomplete");
    _wav = nullptr;
}

void CaptureAudioDevice::advanceTo(double seconds) {
    // Counted from _start each time, so rounding doesn't add up over frames: 0.0167 s is 801.6 and
    // gives 801. A clock that stands still or goes back mixes nothing.
    const long long target = static_cast<long long>(std::floor((seconds - _start) * kRate));
    if (target > _mixed) mixFrames(std::min(target - _mixed, kMaxCatchUp));
    // Moves to the target even when the catch-up was cut short: after a jump of 10 s, 2 s are
    // mixed and the other 8 are dropped, not owed to the next call.
    _mixed = std::max(_mixed, target);
}

void CaptureAudioDevice::mixSeconds(double seconds) {
    const auto frames = static_cast<long long>(std::llround(seconds * kRate));
    mixFrames(frames);
    // The clock position moves too, so a later advanceTo() within this span mixes nothing.
    _mixed += frames;
}

void CaptureAudioDevice::mixFrames(long long frames) {
    if (!_keep && !_wav) {  // nobody listens: the voices move on, no sample is made
        for (; frames > 0; frames -= kBlock) _mixer.skip(int(std::min<long long>(frames, kBlock)));
        return;
    }
    std::array<float, kBlock> out, fx, mu;
    std::array<std::int16_t, kBlock> pcm;
    while (frames > 0) {
        const int n = int(std::min<long long>(frames, kBlock));
        _mixer.mix(out.data(), n, fx.data(), mu.data());
        // All three vectors grow by the same n, so one index from indexOf() fits the mix and both
        // stems.
        if (_keep) {
            _mix.insert(_mix.end(), out.begin(), out.begin() + n);
            _effects.insert(_effects.end(), fx.begin(), fx.begin() + n);
            _music.insert(_music.end(), mu.begin(), mu.begin() + n);
        }
        if (_wav) {
            // Scaling by 32767 keeps both ends inside 16 bits; a sample at 0.89 becomes 29163.
            for (int i = 0; i < n; ++i)
                pcm[std::size_t(i)] =
                    std::int16_t(std::lround(std::clamp(out[std::size_t(i)], -1.0f, 1.0f) * 32767));
            std::fwrite(pcm.data(), 2, std::size_t(n), _wav);
            _wavFrames += n;
        }
        frames -= n;
    }
}

}  // namespace engine
