#pragma once
/// Cross-promotion without a package: logs and traces each request, shows nothing.
#include "platform/cross_promo_service.h"

class StandInCrossPromoService : public CrossPromoService {
public:
    void newPromotion() override;
    void closePromotion() override;
};
