/*
 * Forwards each button press to the current promotion service after a log line; it keeps no state
 * itself.
 */
#include "game/services/crosspromo_call_backs.h"

#include "engine/core/log.h"
#include "platform/promo/cross_promo_service.h"

void CrosspromoCallBacks::LoadAd() {
    engine::Log::info("load ad");
    CrossPromoService::current().newPromotion();
}

void CrosspromoCallBacks::DestroyAd() {
    engine::Log::info("quit ad");
    CrossPromoService::current().closePromotion();
}
