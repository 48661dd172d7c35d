#pragma once
/// The advertising SDK without a network: real in-game test advertisements (see StandInAdView).
/// A load takes half a second and succeeds as often as the fill rate says (percent: the
/// --ad-fill flag, else the store int "ads_fill", default 100); offline it fails with
/// NoConnection, before a successful init with NotInitialized. Loads asked for before init wait
/// for it. Rewarded videos load by themselves after init and again after each showing, and a
/// failed one is retried after 5 s. A banner load while a banner is loaded shows that one.
/// Events come from the view's frame, so never inside the call that asked for them.
#include <functional>
#include <optional>
#include <random>

#include "engine/core/object.h"
#include "platform/ads/ad_service.h"
#include "platform/delivery_queue.h"

class StandInAdView;

class StandInAdService : public AdService {
public:
    static constexpr float LoadSeconds = 0.5f;
    static constexpr float RewardedRetrySeconds = 5;
    static constexpr const char* FillKey = "ads_fill";

    StandInAdService();
    ~StandInAdService() override;
    StandInAdService(const StandInAdService&) = delete;
    StandInAdService& operator=(const StandInAdService&) = delete;

    void validateIntegration() override;
    std::string pluginVersion() const override { return "velmora-stand-in 1.0"; }
    void init(const std::string& appKey) override;
    void loadInterstitial() override;
    bool isInterstitialReady() const override { return _inter == Unit::Ready; }
    void showInterstitial() override;
    bool isRewardedVideoAvailable() const override { return _video == Unit::Ready; }
    void showRewardedVideo() override;
    void loadBanner(BannerSize size, BannerPosition position) override;
    void hideBanner() override;
    void destroyBanner() override;
    void onApplicationPause(bool paused) override;

    /// The fill rate in percent (0..100) set on the command line; overrides the store.
    static void setFillRateOverride(std::optional<int> percent);
    static int fillRate();

    /// The view on screen (created on first need in the current scene); null without an engine.
    StandInAdView* view();
    /// Runs the deliveries that are due (the view calls it each frame).
    void pump();

private:
    enum class Unit { None, Loading, Ready, Showing };  // Showing: up, or waiting its turn
    bool putUpInterstitial();
    void after(float seconds, std::function<void()> fn);
    /// The outcome of a load that ends now: no error, or why it failed.
    std::optional<AdError> loadOutcome();
    void loadVideo();
    void finishBannerLoad();

    DeliveryQueue _deliveries;
    engine::Ref<StandInAdView> _view;
    bool _initialized = false, _initFailed = false;
    bool _interWaits = false, _bannerWaits = false;
    Unit _inter = Unit::None, _video = Unit::None;
    bool _bannerLoading = false, _bannerLoaded = false;
    std::mt19937 _fill{20261224};  // its own sequence: the game's random numbers stay untouched
    static inline std::optional<int> _fillOverride;
};
