#pragma once
/// The advertising mediation SDK, as its single agent: interstitial, rewarded-video and banner
/// units. Every event arrives on the main thread, after the request it answers (never inside
/// the call that made it). Handlers are added to the public events; the service outlives scenes
/// and engines, so a handler must check that its receiver still exists. One service is
/// current at a time; the stand-in is installed until a real one (or a test fake) replaces it.
#include <memory>
#include <string>

#include "engine/core/event.h"

/// A failure as the SDK reports it: a numeric code and a description.
struct AdError {
    int code = 0;
    std::string description;
};

/// The placement a rewarded video was shown for, with the reward it grants.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

enum class BannerSize { Smart };
enum class BannerPosition { Bottom, Top };

class AdService {
public:
    // Error codes the SDK reports.
    static constexpr int NoFill = 509;
    static constexpr int NoConnection = 520;
    static constexpr int NotInitialized = 508;
    static constexpr int ShowFailed = 524;

    virtual ~AdService() = default;

    /// Writes a diagnostic report of the integration to the log.
    virtual void validateIntegration() = 0;
    virtual std::string pluginVersion() const = 0;
    /// Starts the SDK with the application key; loads asked for earlier wait for it.
    virtual void init(const std::string& appKey) = 0;

    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial() = 0;

    /// The SDK loads rewarded videos by itself once initialised and reports availability.
    virtual bool isRewardedVideoAvailable() const = 0;
    virtual void showRewardedVideo() = 0;

    /// Loads a banner; it shows as soon as it has loaded.
    virtual void loadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void hideBanner() = 0;
    virtual void destroyBanner() = 0;
    virtual void onApplicationPause(bool paused) = 0;

    engine::Event<> onRewardedVideoAdOpened, onRewardedVideoAdClosed, onRewardedVideoAdStarted,
        onRewardedVideoAdEnded;
    engine::Event<const AdPlacement&> onRewardedVideoAdClicked, onRewardedVideoAdRewarded;
    engine::Event<bool> onRewardedVideoAvailabilityChanged;
    engine::Event<const AdError&> onRewardedVideoAdShowFailed;

    engine::Event<> onInterstitialAdReady, onInterstitialAdShowSucceeded, onInterstitialAdClicked,
        onInterstitialAdOpened, onInterstitialAdClosed;
    engine::Event<const AdError&> onInterstitialAdLoadFailed, onInterstitialAdShowFailed;

    engine::Event<> onBannerAdLoaded, onBannerAdClicked, onBannerAdScreenPresented,
        onBannerAdScreenDismissed, onBannerAdLeftApplication;
    engine::Event<const AdError&> onBannerAdLoadFailed;

    /// The installed service (the stand-in until install is called).
    static AdService& current();
    /// Replaces the current service; null puts the stand-in back.
    static void install(std::unique_ptr<AdService> service);
};
