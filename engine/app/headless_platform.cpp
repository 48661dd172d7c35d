/*
 * Runs the engine without a window: time comes from a virtual clock, sound goes to a capturing
 * device, and requests to the system are only logged.
 */
#include <fmt/format.h>

#include "engine/app/platform.h"
#include "engine/audio/capture_audio_device.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(double dt) : _clock(std::make_unique<VirtualClock>(dt)) {}
HeadlessPlatform::~HeadlessPlatform() = default;

Clock& HeadlessPlatform::clock() {
    return *_clock;
}

std::unique_ptr<AudioDevice> HeadlessPlatform::openAudio(AudioMixer& mixer, double now) {
    return std::make_unique<CaptureAudioDevice>(mixer, now);
}

// Reports success although nothing opens, so callers carry on as they would after a real open.
bool HeadlessPlatform::openURL(const std::string& url) {
    Log::info(fmt::format("open url: {}", url));
    return true;
}

bool HeadlessPlatform::captureScreenshot(const std::string& path) {
    Log::info(fmt::format("screenshot not taken (headless): {}", path));
    return false;
}

}  // namespace engine
