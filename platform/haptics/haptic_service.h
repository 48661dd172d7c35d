#pragma once
/// The haptic-feedback package: plays one vibration of a kind. What each kind feels like is the
/// service's choice; the caller relies on no result. One service is current at a time; the
/// stand-in is installed until a real one (or a test fake) replaces it. Main thread only.
#include <memory>
#include <string_view>

/// Vibration kinds, numbered as the game numbers them.
enum class Velmora_HapticTypes : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
};

/// "Selection", "MediumImpact", ...; "Unknown" for a value outside the list.
std::string_view hapticKindName(Velmora_HapticTypes kind);

class HapticService {
public:
    virtual ~HapticService() = default;
    virtual void play(Velmora_HapticTypes kind) = 0;

    static HapticService& current();
    /// Replaces the current service; null puts the stand-in back.
    static void install(std::unique_ptr<HapticService> service);
};
