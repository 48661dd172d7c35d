/*
 * Keeps the current haptic service and supplies the default one, which passes vibrations to the
 * platform port. current() creates the default when the slot is empty, and install() replaces
 * whatever is there. play() maps the kind to a vibration and a name, hands the vibration to the
 * port, and emits a trace entry whether or not a device answered.
 */
#include "platform/haptics/stand_in_haptic_service.h"

#include <fmt/format.h>

#include "engine/app/platform.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace {

std::unique_ptr<HapticService>& installed() {
    static std::unique_ptr<HapticService> service;
    return service;
}

// Impacts are short single knocks; notifications are longer and stronger, as phone haptics feel.
engine::Vibration vibrationFor(Velmora_HapticTypes kind) {
    switch (kind) {
        case Velmora_HapticTypes::Selection:
            return {0.15f, 0.10f, 15};
        case Velmora_HapticTypes::Success:
            return {0.45f, 0.45f, 70};
        case Velmora_HapticTypes::Warning:
            return {0.60f, 0.30f, 100};
        case Velmora_HapticTypes::Failure:
            return {0.85f, 0.60f, 150};
        case Velmora_HapticTypes::LightImpact:
            return {0.25f, 0.00f, 20};
        case Velmora_HapticTypes::MediumImpact:
            return {0.50f, 0.20f, 35};
        case Velmora_HapticTypes::HeavyImpact:
            return {0.90f, 0.50f, 50};
    }
    // Reached by a value outside the list, such as 7 cast to the type; it gets the same vibration
    // as MediumImpact.
    return {0.50f, 0.20f, 35};
}

}  // namespace

std::string_view hapticKindName(Velmora_HapticTypes kind) {
    switch (kind) {
        case Velmora_HapticTypes::Selection:
            return "Selection";
        case Velmora_HapticTypes::Success:
            return "Success";
        case Velmora_HapticTypes::Warning:
            return "Warning";
        case Velmora_HapticTypes::Failure:
            return "Failure";
        case Velmora_HapticTypes::LightImpact:
            return "LightImpact";
        case Velmora_HapticTypes::MediumImpact:
            return "MediumImpact";
        case Velmora_HapticTypes::HeavyImpact:
            return "HeavyImpact";
    }
    return "Unknown";
}

HapticService& HapticService::current() {
    auto& s = installed();
    // install(nullptr) leaves the slot empty, so the default comes back here as a new object, with
    // _toldNoDevice false again.
    if (!s) s = std::make_unique<StandInHapticService>();
    return *s;
}

void HapticService::install(std::unique_ptr<HapticService> service) {
    // A previous service is destroyed here, so a reference kept from an earlier current() is no
    // longer valid.
    installed() = std::move(service);
}

void StandInHapticService::play(Velmora_HapticTypes kind) {
    const std::string_view name = hapticKindName(kind);
    engine::Platform& port = engine::Platform::current();
    // A null name means that nothing vibrated.
    if (const char* device = port.vibrate(vibrationFor(kind))) {
        engine::Trace::emit("haptic", name, {{"device", device}});
        return;
    }
    if (!_toldNoDevice)
        engine::Log::info(
            fmt::format("haptic: {}; vibrations are traced only", port.noVibrationNote()));
    _toldNoDevice = true;
    engine::Trace::emit("haptic", name, {{"device", "none"}});
}
