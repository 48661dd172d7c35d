/*
 * Plays the mixer through the browser's Web Audio. openWebAudio() creates the audio context in
 * JavaScript, whose callback calls back into velmora_audio_mix() for each block and copies the
 * result out of the module's memory. g_mixer links the two sides: it is set after the context
 * opens and cleared when the device is destroyed, so one mixer at a time is heard, and it must
 * outlive the device.
 */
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

EMSCRIPTEN_KEEPALIVE double velmora_audio_started() {
    // A double because JavaScript numbers are doubles; whole counts are exact up to 2^53.
    return g_mixer ? double(g_mixer->voicesStarted()) : 0;
}
}

// The EM_JS bodies below are JavaScript: clang-format would break them ("===" into "== =").
// clang-format off
// The context's sample rate, or 0 when the browser has no Web Audio.
EM_JS(int, velmora_audio_open, (int frames), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try {
        ctx = new Context({latencyHint : 'interactive'});
    } catch (e) {
        // A context that cannot be created is reported like a missing API, and the game goes on
        // without sound.
        return 0;
    }
    var audio = Module.velmoraAudio = {
        context : ctx,
        blocks : 0,
        peak : 0,
        started : function() { return Module['_velmora_audio_started'](); }
    };
    var node = ctx.createScriptProcessor(frames, 0, 1);
    node.onaudioprocess = function(e) {
        var out = e.outputBuffer.getChannelData(0);
        // The function returns a byte address, while HEAPF32 is indexed in 4-byte floats, so
        // address 4096 becomes index 1024.
        var at = Module['_velmora_audio_mix'](out.length) >> 2;
        // HEAPF32 is looked up at each callback because Emscripten replaces the view when memory
        // grows.
        out.set(HEAPF32.subarray(at, at + out.length));
        var peak = 0;
        for (var i = 0; i < out.length; ++i) peak = Math.max(peak, Math.abs(out[i]));
        // The highest level since opening, not of the last block.
        audio.peak = Math.max(audio.peak, peak);
        audio.blocks++;
    };
    node.connect(ctx.destination);
    audio.node = node;
    // A blocked start is retried at the next gesture, silently.
    var resume = function() {
        // Browsers may hold a context suspended until the user acts, so sound can begin only from
        // such a handler.
        if (ctx.state !== 'running') ctx.resume().catch(function() {});
    };
    ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, {capture : true, passive : true});
    });
    return ctx.sampleRate;
});

EM_JS(void, velmora_audio_close, (), {
    var audio = Module.velmoraAudio;
    if (!audio) return;
    audio.node.disconnect();
    audio.context.close().catch(function() {});
    Module.velmoraAudio = null;
});
// clang-format on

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
