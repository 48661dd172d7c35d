// Any text as a scripted input timeline (velmora --input): parsed, then played into an input
// state at every frame it names and at the last frame there is.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setEchoToStderr(false), true);
    (void)quiet;
    engine::ScriptedInput script =
        engine::ScriptedInput::parse(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::uint64_t> frames;
    for (const auto& step : script.steps()) {
        frames.push_back(step.frame);
        frames.push_back(step.frame + 1);
        frames.push_back(step.frame + step.duration / 2);
    }
    frames.push_back(std::numeric_limits<std::uint64_t>::max());
    engine::InputState state;
    std::uint64_t last = 0;
    for (std::uint64_t f : frames) {
        if (f < last) continue;  // time runs forwards
        last = f;
        state.beginFrame();
        script.feed(state, f);
    }
    return 0;
}
