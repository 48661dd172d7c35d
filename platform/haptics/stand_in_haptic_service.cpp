#include "platform/haptics/stand_in_haptic_service.h"

#include <fmt/format.h>

#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// A phone's browser vibrates (where it can: Android's); false elsewhere.
EM_JS(int, velmora_vibrate, (int ms),
      { return navigator.vibrate && navigator.vibrate(ms) ? 1 : 0; });
#else
#include <SDL.h>
#endif

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace {

std::unique_ptr<HapticService>& installed() {
    static std::unique_ptr<HapticService> service;
    return service;
}

struct Rumble {
    float low, high;  // motor strengths 0..1
    std::uint32_t ms;
};

// Impacts are short single knocks; notifications are longer and stronger, as phone haptics feel.
Rumble rumbleFor(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return {0.15f, 0.10f, 15};
        case HapticKind::Success:
            return {0.45f, 0.45f, 70};
        case HapticKind::Warning:
            return {0.60f, 0.30f, 100};
        case HapticKind::Failure:
            return {0.85f, 0.60f, 150};
        case HapticKind::LightImpact:
            return {0.25f, 0.00f, 20};
        case HapticKind::MediumImpact:
            return {0.50f, 0.20f, 35};
        case HapticKind::HeavyImpact:
            return {0.90f, 0.50f, 50};
    }
    return {0.50f, 0.20f, 35};
}

[[maybe_unused]] std::uint16_t motor(float strength) {
    return static_cast<std::uint16_t>(strength * 0xFFFF);
}

}  // namespace

std::string_view hapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return "Selection";
        case HapticKind::Success:
            return "Success";
        case HapticKind::Warning:
            return "Warning";
        case HapticKind::Failure:
            return "Failure";
        case HapticKind::LightImpact:
            return "LightImpact";
        case HapticKind::MediumImpact:
            return "MediumImpact";
        case HapticKind::HeavyImpact:
            return "HeavyImpact";
    }
    return "Unknown";
}

HapticService& HapticService::current() {
    auto& s = installed();
    if (!s) s = std::make_unique<StandInHapticService>();
    return *s;
}

void HapticService::install(std::unique_ptr<HapticService> service) {
    installed() = std::move(service);
}

#ifdef __EMSCRIPTEN__
StandInHapticService::~StandInHapticService() = default;

void StandInHapticService::play(HapticKind kind) {
    const std::string_view name = hapticKindName(kind);
    if (velmora_vibrate(int(rumbleFor(kind).ms))) {
        engine::Trace::emit("haptic", name, {{"device", "vibration"}});
        return;
    }
    if (!_toldNoDevice)
        engine::Log::info("haptic: this browser cannot vibrate; vibrations are traced only");
    _toldNoDevice = true;
    engine::Trace::emit("haptic", name, {{"device", "none"}});
}
#else
StandInHapticService::~StandInHapticService() {
    // After SDL_Quit the controller is already gone; closing it again would touch freed memory.
    if (_pad && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(_pad);
}

_SDL_GameController* StandInHapticService::controller() {
    // Only a window run has SDL up; headless runs and tests never touch devices.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    if (!_subsystemReady) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
        _subsystemReady = true;
    }
    if (_pad && !SDL_GameControllerGetAttached(_pad)) {
        SDL_GameControllerClose(_pad);
        _pad = nullptr;
    }
    for (int i = 0; !_pad && i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) _pad = SDL_GameControllerOpen(i);
    return _pad;
}

void StandInHapticService::play(HapticKind kind) {
    const std::string_view name = hapticKindName(kind);
    if (_SDL_GameController* pad = controller()) {
        const Rumble r = rumbleFor(kind);
        if (SDL_GameControllerRumble(pad, motor(r.low), motor(r.high), r.ms) == 0) {
            engine::Trace::emit("haptic", name, {{"device", "controller"}});
            return;
        }
    }
    if (!_toldNoDevice)
        engine::Log::info("haptic: no controller to rumble; vibrations are traced only");
    _toldNoDevice = true;
    engine::Trace::emit("haptic", name, {{"device", "none"}});
}
#endif
