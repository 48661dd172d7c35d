#include "engine/audio/web_audio_device.h"

#include <emscripten.h>
#include <fmt/format.h>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

namespace {

// At 48000 Hz a block lasts about 43 ms.
constexpr int kBlock = 2048;
// Static, so the address handed to JavaScript stays valid after the call returns.
float g_block[kBlock];
engine::AudioMixer* g_mixer = nullptr;

}  // namespace

extern "C" {

// Called by the page's audio callback: the next `frames` samples into the shared block.
EMSCRIPTEN_KEEPALIVE float* velmora_audio_mix(int frames) {
    if (frames > kBlock) frames = kBlock;
    if (g_mixer)
        g_mixer->mix(g_block, frames);
    else
        for (int i = 0; i < frames; ++i) g_block[i] = 0;
    return g_block;
}

// Whether the page may stop its audio context: nothing can sound (paused, both switches off).
EMSCRIPTEN_KEEPALIVE int velmora_audio_silent() {
    return g_mixer && g_mixer->silent() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double velmora_audio_started() {
    // A double because JavaScript numbers are doubles; whole counts are exact up to 2^53.
    return g_mixer ? double(g_mixer->voicesStarted()) : 0;
}
}

// The page's side, in web_audio_device.js (given to the linker as a JavaScript library).
extern "C" {
/// The context's sample rate, or 0 when the browser has no Web Audio.
int velmora_audio_open(int frames);
void velmora_audio_close();
}

namespace engine {
namespace {

class WebAudioDevice final : public AudioDevice {
public:
    ~WebAudioDevice() override {
        // Disconnected first; a callback after that finds no mixer and gets silence.
        velmora_audio_close();
        g_mixer = nullptr;
    }
    const char* name() const override { return "web-audio"; }
};

}  // namespace

std::unique_ptr<AudioDevice> openWebAudio(AudioMixer& mixer) {
    const int rate = velmora_audio_open(kBlock);
    if (rate <= 0) {
        Log::info("sound: this browser has no Web Audio; playing silently");
        return nullptr;
    }
    // The browser chooses the rate, and the mixer has to know it before g_mixer lets the callback
    // mix.
    mixer.setSampleRate(rate);
    g_mixer = &mixer;
    Log::info(fmt::format("sound: Web Audio at {} Hz, {}-sample blocks", rate, kBlock));
    return std::make_unique<WebAudioDevice>();
}

}  // namespace engine
