#include "engine/app/platform.h"

#include <fmt/format.h>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<AudioDevice> Platform::openAudio(AudioMixer&, double) {
    Log::info(fmt::format("sound: the {} platform has no audio output; playing silently", name()));
    return nullptr;
}

}  // namespace engine
