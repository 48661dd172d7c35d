#pragma once
// Ad and cross-promotion services that record their requests; a rewarded video pays out only
// when the test says so.
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_service.h"
#include "platform/cross_promo_service.h"
#include "platform/reachability_service.h"

class FakeAds : public AdService {
public:
    int interstitials = 0;
    std::vector<std::string> rewarded;
    RewardCallback pending;
    std::string pendingKind;
    void showInterstitial() override { ++interstitials; }
    void showRewarded(const std::string& kind, RewardCallback onReward) override {
        rewarded.push_back(kind);
        pendingKind = kind;
        pending = std::move(onReward);
    }
    /// The player watched the video to its end.
    void earn() {
        if (auto cb = std::exchange(pending, nullptr)) cb(pendingKind);
    }
    static FakeAds& install() {
        auto fake = std::make_unique<FakeAds>();
        FakeAds& ref = *fake;
        AdService::install(std::move(fake));
        return ref;
    }
};

class FakePromo : public CrossPromoService {
public:
    int requested = 0, closed = 0;
    int refreshed = 0;
    std::vector<PromoRecord> list;
    void newPromotion() override { ++requested; }
    void closePromotion() override { ++closed; }
    void refresh() override { ++refreshed; }
    void clearRecords() override { list.clear(); }
    void addRecord(PromoRecord record, bool) override { list.push_back(std::move(record)); }
    const std::vector<PromoRecord>& records() const override { return list; }
    static FakePromo& install() {
        auto fake = std::make_unique<FakePromo>();
        FakePromo& ref = *fake;
        CrossPromoService::install(std::move(fake));
        return ref;
    }
};

/// A connection the test switches on and off; counts how often it was asked.
class FakeReachability : public ReachabilityService {
public:
    bool online = true;
    mutable int asked = 0;
    bool hasConnection() const override {
        ++asked;
        return online;
    }
    void reportRequestOutcome(bool reachedServer) override { online = reachedServer; }
    void setForcedOffline(bool offline) override { online = !offline; }
    static FakeReachability& install() {
        auto fake = std::make_unique<FakeReachability>();
        FakeReachability& ref = *fake;
        ReachabilityService::install(std::move(fake));
        return ref;
    }
};

/// Installs both fakes for a test's lifetime and puts the stand-ins back after.
struct FakeServices {
    FakeAds& ads = FakeAds::install();
    FakePromo& promo = FakePromo::install();
    ~FakeServices() {
        AdService::install(nullptr);
        CrossPromoService::install(nullptr);
    }
};
