#pragma once
/// Pacing state for interstitial and rewarded advertisements, kept in statics and reached only
/// by the admin menu's test buttons; it never talks to the advertising SDK (the front does).
/// The class lives in ad_pacing.{h,cpp} rather than ad_manager.{h,cpp}, the name its prefix-less
/// class name would give, because that file pair already holds the front `AdManager`.
/// The component registers itself in `instance` when created, so the test buttons reach it.
#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/single.h"

struct AdPacingTestAccess;

class Velmora_AdManager : public engine::Component {
public:
    using Action = std::function<void()>;

private:
    static inline bool FirstTime = true;

public:
    static inline engine::Single<Velmora_AdManager> instance;
    static inline float interstitialCooldown = 30;
    static inline float defaultAdInterval = 30;
    static inline float adIntervalChange = 0;
    static inline float maxCooldown = 0;
    static inline bool rewardedCompleted = false;
    static inline bool rewardedOpened = false;
    static inline bool resetCooldown = false;
    static inline int remoteInitialNoAd = 1;

    void showInterstitial();
    void ShowTestInterstitial();
    bool isRewardedReady() const { return true; }
    void showRewarded(Action onComplete);
    /// While the device is offline, calls itself again by name one second later.
    void RequestInterstitial();
    void RequestRewarded();
    engine::Routine waitRequestInterstitial();
    engine::Routine waitRequestRewarded();
    void HideBanner() {}

    /// Puts every static back to its launch value (a new run in the same process).
    static void resetStatics();

protected:
    void awake() override;
    void onDestroy() override;

private:
    friend struct AdPacingTestAccess;
    void SdkInitialized();
    void RequestBanner() {}
    void UpdateConsentValues() {}
    /// The engine-style call by name after a delay: a routine that waits `delay` seconds of game
    /// time, then runs the operation named `name` (a name it does not know is logged).
    void invokeByName(std::string_view name, float delay);
    void requestWhenOnline(std::string_view name);

    static inline bool _interstitialAvailable = false;
    static inline float _lastInterstitialTime = -99999;
    Action onRewardedCompleted;
};
