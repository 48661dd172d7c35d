/*
 * Connects the mixer to an SDL2 output device. openSdlAudio() starts SDL's audio subsystem, opens
 * a device and returns an owner for both; from then on SDL calls pull() from its own thread for
 * each buffer. The mixer is passed as a bare pointer, so it must outlive the returned device.
 */
#include "engine/audio/sdl_audio_device.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kBufferFrames = 512;

class SdlAudioDevice final : public AudioDevice {
public:
    explicit SdlAudioDevice(SDL_AudioDeviceID id) : _id(id) {}
    // The device goes before the subsystem it belongs to, and each is released once, matching
    // openSdlAudio().
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(_id);  // waits for the callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* name() const override { return "sdl2"; }

private:
    SDL_AudioDeviceID _id;
};

void pull(void* mixer, Uint8* stream, int bytes) {
    // With one channel a frame is one float, so 2048 bytes are 512 frames.
    static_cast<AudioMixer*>(mixer)->mix(reinterpret_cast<float*>(stream),
                                         bytes / int(sizeof(float)));
}

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio(AudioMixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(fmt::format("sound: no audio device ({}); playing silently", SDL_GetError()));
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = pull;
    want.userdata = &mixer;
    // Only the rate may differ from the request. SDL converts anything else, so pull() can rely on
    // mono floats.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        Log::info(fmt::format("sound: no audio device ({}); playing silently", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // A newly opened device is paused, so the rate is set before any callback can run; the unpause
    // below must stay last.
    mixer.setSampleRate(have.freq);
    Log::info(fmt::format("sound: {} at {} Hz, {}-sample buffers", SDL_GetCurrentAudioDriver(),
                          have.freq, have.samples));
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<SdlAudioDevice>(id);
}

}  // namespace engine
