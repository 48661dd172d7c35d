#pragma once
/// The advertising mediation SDK as the game's ad front sees it: show an interstitial, show a
/// rewarded video that reports its reward kind when earned. One service is current at a time;
/// the stand-in is installed until a real one (or a test fake) replaces it. Main thread only.
#include <functional>
#include <memory>
#include <string>

class AdService {
public:
    using RewardCallback = std::function<void(const std::string& kind)>;

    virtual ~AdService() = default;
    virtual void showInterstitial() = 0;
    /// Shows a rewarded video of reward `kind`; `onReward(kind)` runs only if the player earned
    /// it (possibly later, possibly never).
    virtual void showRewarded(const std::string& kind, RewardCallback onReward) = 0;

    /// The installed service (the stand-in until install is called).
    static AdService& current();
    /// Replaces the current service; null puts the stand-in back.
    static void install(std::unique_ptr<AdService> service);
};
