/*
 * Logs and traces promotion requests and keeps no state, so new and close may come in any order or
 * number. The slot is filled by the first current() call and again after a null install.
 */
#include "platform/stand_in_cross_promo_service.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace {
std::unique_ptr<CrossPromoService>& installed() {
    static std::unique_ptr<CrossPromoService> service;
    return service;
}
}  // namespace

CrossPromoService& CrossPromoService::current() {
    auto& s = installed();
    if (!s) s = std::make_unique<StandInCrossPromoService>();
    return *s;
}

// Destroys the previous service at once, so a reference from an earlier current() must not be used
// afterwards.
void CrossPromoService::install(std::unique_ptr<CrossPromoService> service) {
    installed() = std::move(service);
}

void StandInCrossPromoService::newPromotion() {
    engine::Log::info("cross-promotion (stand-in): new promotion requested");
    engine::Trace::emit("promo", "new");
}

void StandInCrossPromoService::closePromotion() {
    engine::Log::info("cross-promotion (stand-in): promotion closed");
    engine::Trace::emit("promo", "close");
}
