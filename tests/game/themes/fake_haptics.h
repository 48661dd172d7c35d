#pragma once
// A haptic service that records what it was asked to play.
#include <vector>

#include "platform/haptics/haptic_service.h"

class FakeHaptics : public HapticService {
public:
    std::vector<Velmora_HapticTypes> played;
    void play(Velmora_HapticTypes kind) override { played.push_back(kind); }
    /// Installs a fresh fake as the current service and returns it.
    static FakeHaptics& install() {
        auto fake = std::make_unique<FakeHaptics>();
        FakeHaptics& ref = *fake;
        HapticService::install(std::move(fake));
        return ref;
    }
};
