/*
 * The posting calls pack their arguments into a Command and push it into the ring; mix() drains
 * the ring before making a sample, so apply() changes voices, ramps and the pause at the start of
 * a block. mix() then sums the voices chunk by chunk and runs the sums through bus gains, duck and
 * limiter. Voices, ramps and _paused change on the mixing side, _pauseReasons on the posting side.
 * Voice and ramp steps are computed from _rate when they start, so setSampleRate() has to come
 * first.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kChunk = 256;
// Slopes short enough to feel immediate and long enough not to click.
constexpr float kDuckAttack = 0.08f, kDuckRelease = 0.6f;
constexpr float kLimiterRelease = 0.25f;

// The sample at a fractional position, linearly interpolated; past the end reads as silence.
inline float sampleAt(const std::vector<float>& s, double position) {
    // The caller keeps position inside [0, s.size()), since s[i] is read unchecked; mix() tests
    // for the end before it calls.
    const auto i = static_cast<std::size_t>(position);
    const float frac = static_cast<float>(position - double(i));
    const float a = s[i];
    const float b = i + 1 < s.size() ? s[i + 1] : 0.0f;
    return a + (b - a) * frac;
}

}  // namespace

std::uint64_t AudioMixer::nextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

// Starts from the present value, so a new goal in the middle of a slope causes no jump. From 1 to
// 0.25 over 0.08 s at 48000 Hz is 3840 steps of about -0.000195. Zero seconds still gives one
// step.
void AudioMixer::Ramp::to(float goal, float seconds, int rate) {
    target = goal;
    const float n = std::max(1.0f, seconds * float(rate));
    step = (goal - value) / n;
    // next() detects arrival by the sign of step, so with a zero step it would never reach the
    // goal.
    if (step == 0) value = goal;
}

void AudioMixer::setSampleRate(int rate) {
    _rate = std::max(8000, rate);
    // Factor per sample that lets the limiter's envelope fall to 1/e in kLimiterRelease seconds:
    // exp(-1/12000), about 0.99992, at 48000 Hz.
    _release = std::exp(-1.0f / (kLimiterRelease * float(_rate)));
}

bool AudioMixer::post(const Command& c) {
    if (_commands.push(c)) return true;
    _dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool AudioMixer::play(const SoundClip& clip, float pitch, float volume) {
    return post({Op::Play, AudioBus::Effects, &clip, pitch, volume});
}

bool AudioMixer::playMusic(const SoundClip& clip, float fade) {
    return post({Op::Music, AudioBus::Music, &clip, fade, 0});
}

bool AudioMixer::stopMusic(float fade) {
    return post({Op::StopMusic, AudioBus::Music, nullptr, fade, 0});
}

bool AudioMixer::setBusGain(AudioBus bus, float gain, float fade) {
    if (!post({Op::BusGain, bus, nullptr, gain, fade})) return false;
    _busGoal[std::size_t(bus)] = gain;
    return true;
}

bool AudioMixer::duckMusic(float gain, float seconds) {
    return post({Op::Duck, AudioBus::Music, nullptr, gain, seconds});
}

bool AudioMixer::setPaused(bool paused, unsigned reason) {
    const bool was = _pauseReasons != 0;
    _pauseReasons = paused ? (_pauseReasons | reason) : (_pauseReasons & ~reason);
    const bool now = _pauseReasons != 0;
    // Only the first reason set and the last one cleared reach the ring. With reasons 1 and 2
    // held, releasing 1 leaves 2 and posts nothing.
    if (was == now) return true;
    return post({Op::Pause, AudioBus::Effects, nullptr, now ? 1.0f : 0.0f, 0});
}

// The meaning of a and b depends on op: pitch and volume for Play, fade seconds in a for Music and
// StopMusic, gain and seconds for BusGain and Duck.
void AudioMixer::apply(const Command& c) {
    switch (c.op) {
        case Op::Play:
            if (!_paused) startVoice(*c.clip, c.a, c.b);
            break;
        case Op::Music:
            startMusic(*c.clip, c.a);
            break;
        case Op::StopMusic:
            for (MusicVoice& v : _music) fadeMusicOut(v, c.a);
            break;
        case Op::BusGain:
            (c.bus == AudioBus::Music ? _musicGain : _effectsGain)
                .to(std::max(0.0f, c.a), c.b, _rate);
            break;
        case Op::Duck:
            _duck.to(std::clamp(c.a, 0.0f, 1.0f), kDuckAttack, _rate);
            // At least 1, because mix() starts the release only from a positive hold; with 0 the
            // music would stay lowered.
            _duckHold = std::max(1, int(c.b * float(_rate)));
            break;
        case Op::Pause:
            _paused = c.a != 0;
            if (_paused)
                for (Voice& v : _voices) v.clip = nullptr;
            break;
    }
}

void AudioMixer::startVoice(const SoundClip& clip, float pitch, float volume) {
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (clip.samples.empty() || !(pitch > 0) || !(volume > 0)) return;
    Voice* slot = nullptr;
    for (Voice& v : _voices)
        if (!v.clip) {
            slot = &v;
            break;
        }
    if (!slot) {
        // Every voice busy: the oldest has the least left to say.
        slot = &*std::min_element(_voices.begin(), _voices.end(),
                                  [](const Voice& a, const Voice& b) { return a.order < b.order; });
        _stolen.fetch_add(1, std::memory_order_relaxed);
    }
    *slot = {&clip, 0.0, double(pitch) * clip.sampleRate / _rate, volume, ++_order};
    _started.fetch_add(1, std::memory_order_relaxed);
}

void AudioMixer::fadeMusicOut(MusicVoice& v, float fade) {
    if (!v.clip) return;
    v.fadeTarget = 0;
    // The slope starts at the fade reached so far, so a loop stopped halfway through its fade-in
    // still takes the full time to go silent. A voice still at 0 gets a zero step and is freed at
    // once.
    v.fadeStep = -v.fade / std::max(1.0f, fade * float(_rate));
    if (v.fadeStep == 0) v.clip = nullptr;
}

void AudioMixer::startMusic(const SoundClip& clip, float fade) {
    if (clip.samples.empty()) return;
    MusicVoice* current = nullptr;
    // The current loop is the one not fading out; a loop on its way out doesn't count, so asking
    // for it again starts it anew.
    for (MusicVoice& v : _music)
        if (v.clip && v.fadeTarget > 0) current = &v;
    if (current && current->clip == &clip) return;
    MusicVoice* slot = nullptr;
    // Takes the voice that isn't current, or, with no current loop, a free or the quieter one. A
    // loop still fading out in that slot is replaced.
    for (MusicVoice& v : _music)
        if (&v != current && (!slot || !v.clip || v.fade < slot->fade)) slot = &v;
    double position = 0;
    if (current) {
        // Positions count source samples, so one taken from a clip of equal length is also in
        // range here.
        if (current->clip->samples.size() == clip.samples.size()) position = current->position;
        fadeMusicOut(*current, fade);
    }
    const float n = std::max(1.0f, fade * float(_rate));
    *slot = {&clip, position, double(clip.sampleRate) / _rate, 0.0f, 1.0f, 1.0f / n};
    _started.fetch_add(1, std::memory_order_relaxed);
}

void AudioMixer::mix(float* out, int frames, float* effectsStem, float* musicStem) {
    Command c;
    while (_commands.pop(c)) apply(c);

    float effects[kChunk], music[kChunk];
    for (int done = 0; done < frames;) {
        const int n = std::min(kChunk, frames - done);
        std::fill_n(effects, n, 0.0f);
        std::fill_n(music, n, 0.0f);
        if (!_paused) {
            for (Voice& v : _voices) {
                if (!v.clip) continue;
                const auto& s = v.clip->samples;
                const double end = double(s.size());
                // The end is tested before each read, so a clip that runs out in mid-chunk frees
                // its voice and adds nothing more.
                for (int i = 0; i < n; ++i) {
                    if (v.position >= end) {
                        v.clip = nullptr;
                        break;
                    }
                    effects[i] += sampleAt(s, v.position) * v.gain;
                    v.position += v.step;
                }
            }
            for (MusicVoice& v : _music) {
                if (!v.clip) continue;
                const auto& s = v.clip->samples;
                const double end = double(s.size());
                for (int i = 0; i < n; ++i) {
                    // The loop's last sample leads into its first.
                    const auto k = static_cast<std::size_t>(v.position);
                    const float frac = static_cast<float>(v.position - double(k));
                    const float a = s[k], b = s[k + 1 < s.size() ? k + 1 : 0];
                    music[i] += (a + (b - a) * frac) * v.fade;
                    v.position += v.step;
                    // Subtracting the length instead of resetting to 0 keeps the fractional
                    // overshoot, so the loop doesn't drift.
                    if (v.position >= end) v.position -= end;
                    if (v.fade != v.fadeTarget)
                        v.fade = std::clamp(v.fade + v.fadeStep, 0.0f, 1.0f);
                }
                if (v.fadeTarget == 0 && v.fade == 0) v.clip = nullptr;
            }
        }
        // The hold runs from the command, attack included, and is counted in whole chunks, also
        // while paused. A hold of 24000 samples ends in the 94th full chunk, whose start is 23808
        // samples in, so the release begins 192 samples early.
        if (_duckHold > 0 && (_duckHold -= n) <= 0) _duck.to(1, kDuckRelease, _rate);
        for (int i = 0; i < n; ++i) {
            const float e = effects[i] * _effectsGain.next();
            const float m = music[i] * _musicGain.next() * _duck.next();
            const float x = e + m;
            const float level = std::fabs(x);
            // Rises at once and decays slowly, so it is at least as large as the present sample. A
            // peak of 1.5 is scaled by 0.89 / 1.5 to 0.89, and the samples after it stay turned
            // down by nearly as much while the envelope falls.
            _envelope = level > _envelope ? level : _envelope * _release;
            // The clamp only catches the rounding of the division.
            const float y = _envelope > kCeiling
                                ? std::clamp(x * (kCeiling / _envelope), -kCeiling, kCeiling)
                                : x;
            out[done + i] = y;
            if (effectsStem) effectsStem[done + i] = e;
            if (musicStem) musicStem[done + i] = m;
        }
        done += n;
    }
    int active = 0;
    for (const Voice& v : _voices) active += v.clip != nullptr;
    for (const MusicVoice& v : _music) active += v.clip != nullptr;
    _active.store(active, std::memory_order_relaxed);
}

}  // namespace engine
