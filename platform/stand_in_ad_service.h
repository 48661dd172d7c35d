#pragma once
/// Ad service without an SDK: logs every request and grants a rewarded video's reward at once,
/// so that continue and skip can be played before the real mediation SDK is wired in.
#include "platform/ad_service.h"

class StandInAdService : public AdService {
public:
    void showInterstitial() override;
    void showRewarded(const std::string& kind, RewardCallback onReward) override;
};
