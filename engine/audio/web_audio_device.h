#pragma once
/// The browser's sound output: a Web Audio context whose script processor pulls the mixer on the
/// page's thread, 2048 samples at a time. Browsers start a context only after a gesture, so it
/// resumes on the first touch, click or key; until then it is silent, and the player is told
/// nothing. The page sees it as Module.velmoraAudio (its context, blocks played, peak level).
#include <memory>

#include "engine/audio/audio_device.h"

namespace engine {

class AudioMixer;

/// Null, with one log line, when the browser has no Web Audio.
std::unique_ptr<AudioDevice> openWebAudio(AudioMixer& mixer);

}  // namespace engine
