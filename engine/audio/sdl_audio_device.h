#pragma once
/// The desktop's sound output: an SDL2 audio device (mono float, 48 kHz asked for, 512-sample
/// buffers: about 11 ms) whose callback, on SDL's audio thread, mixes straight into the device's
/// buffer. The driver is SDL's choice (SDL_AUDIODRIVER picks one).
#include <memory>

#include "engine/audio/audio_device.h"

namespace engine {

class AudioMixer;

/// Null, with one log line, when no audio device opens.
std::unique_ptr<AudioDevice> openSdlAudio(AudioMixer& mixer);

}  // namespace engine
