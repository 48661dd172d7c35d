#pragma once
// The outside services' launch state: the stand-ins installed, no forced fill rate, no cloud
// address from the command line; and the engine's.
#include <optional>

#include "platform/ads/ad_service.h"
#include "platform/ads/stand_in_ad_service.h"
#include "platform/cloud/cloud_settings.h"
#include "platform/haptics/haptic_service.h"
#include "platform/promo/cross_promo_service.h"
#include "platform/push/push_service.h"
#include "platform/reachability/reachability_service.h"
#include "platform/review/review_service.h"
#include "tests/engine/launch_state.h"

namespace testutil {

inline void resetPlatformLaunchState() {
    AdService::install(nullptr);
    CrossPromoService::install(nullptr);
    ReachabilityService::install(nullptr);
    ReviewService::install(nullptr);
    PushService::install(nullptr);
    HapticService::install(nullptr);
    StandInAdService::setFillRateOverride(std::nullopt);
    CloudSettings::setCommandLineAddress("");
    resetEngineLaunchState();
}

}  // namespace testutil
