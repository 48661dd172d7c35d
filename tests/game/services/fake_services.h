#pragma once
// Outside services that record what they were asked: ads, cross-promotion, the connection and
// haptics. A rewarded video pays out only when the test says so.
#include <string>
#include <vector>

#include "platform/ads/ad_service.h"
#include "platform/haptics/haptic_service.h"
#include "platform/promo/cross_promo_service.h"
#include "platform/reachability/reachability_service.h"

/// An advertising SDK that has every unit ready and records what was asked of it; events come
/// only when the test raises them (a rewarded video pays when the test says it was watched).
class FakeAds : public AdService {
public:
    bool interstitialReady = true, videoAvailable = true;
    int interstitials = 0, videos = 0, interstitialLoads = 0, bannerLoads = 0, bannerHides = 0,
        inits = 0;
    std::string appKey;
    void validateIntegration() override {}
    std::string pluginVersion() const override { return "fake"; }
    void init(const std::string& key) override {
        appKey = key;
        ++inits;
    }
    void loadInterstitial() override { ++interstitialLoads; }
    bool isInterstitialReady() const override { return interstitialReady; }
    void showInterstitial() override { ++interstitials; }
    bool isRewardedVideoAvailable() const override { return videoAvailable; }
    void showRewardedVideo() override { ++videos; }
    void loadBanner(BannerSize, BannerPosition) override { ++bannerLoads; }
    void hideBanner() override { ++bannerHides; }
    void destroyBanner() override {}
    std::vector<bool> pauses;  // the app's pause flags passed on, in order
    void onApplicationPause(bool paused) override { pauses.push_back(paused); }
    /// The player watched the video to its end.
    void earn() {
        onRewardedVideoAdRewarded(AdPlacement{"DefaultRewardedVideo", "Virtual Item", 1});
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
    int requested = 0, closed = 0, shownNow = 0;
    int refreshed = 0;
    std::vector<PromoRecord> list;
    void newPromotion() override { ++requested; }
    void showPromotionNow() override { ++shownNow; }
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
    void setForcedOffline(bool offline) override { online = !offline; }
    static FakeReachability& install() {
        auto fake = std::make_unique<FakeReachability>();
        FakeReachability& ref = *fake;
        ReachabilityService::install(std::move(fake));
        return ref;
    }
};

/// A haptic service that records what it was asked to play.
class FakeHaptics : public HapticService {
public:
    std::vector<Velmora_HapticTypes> played;
    void play(Velmora_HapticTypes kind) override { played.push_back(kind); }
    static FakeHaptics& install() {
        auto fake = std::make_unique<FakeHaptics>();
        FakeHaptics& ref = *fake;
        HapticService::install(std::move(fake));
        return ref;
    }
};

/// Installs the fakes (a device that is online); the stand-ins come back when the test ends.
struct FakeServices {
    FakeAds& ads = FakeAds::install();
    FakePromo& promo = FakePromo::install();
    FakeReachability& net = FakeReachability::install();
};
