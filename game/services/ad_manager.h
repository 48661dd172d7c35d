#pragma once
/// The advertisement front: the one object the game asks for an interstitial, a rewarded video,
/// the banner or a store review. Interstitials are paced by an interval timer on the game clock;
/// the interval comes from the cloud database through setInterval. The store int "GmNoAd" equal
/// to 501 switches every advertisement off. The first front survives scene loads; a later one
/// removes its own object. It adds the SDK adapter to its object before its first frame.
/// What the advertisements did reaches the game through the front's events (raised on the main
/// thread by the adapter), so no advertisement code reaches into the game's components.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class GameObject;
}
class MediationAdManager;

class AdManager : public engine::Component {
public:
    static inline engine::Single<AdManager> instance;
    static constexpr int NoAdValue = 501;
    static constexpr const char* NoAdKey = "GmNoAd";
    static constexpr const char* ContinueReward = "CountinueLevel";
    static constexpr const char* SkipReward = "levelskip";
    /// Store string holding the application key of the mediation service.
    static constexpr const char* AppKeySetting = "ads_app_key";
    static constexpr const char* DefaultAppKey = "velmora-test-1d5c";
    /// The interval before the cloud value arrives, seconds. Two minutes, like the shipped cloud
    /// value: a player meets about one interstitial per two or three chains of a first session
    /// (at 60 s a first-time player met five in nine minutes and found it too many), and none
    /// before two minutes of play.
    static constexpr float DefaultInterval = 120;

    enum class Format { Interstitial, RewardedVideo };

    /// A rewarded video was watched to its end: raised once per video, with the kind asked for
    /// (ContinueReward or SkipReward; a kind that pays nothing is not raised).
    engine::Event<const std::string&> onRewardEarned;
    /// A rewarded video closed while its reward was still owed (the player left it early),
    /// with the kind asked for.
    engine::Event<const std::string&> onVideoClosedEarly;
    /// A rewarded video was asked for with none available, with the kind asked for.
    engine::Event<const std::string&> onVideoUnavailable;
    /// An interstitial or a rewarded video went up on the screen.
    engine::Event<Format> onAdShown;

    std::string appkey = DefaultAppKey;
    MediationAdManager* mediation = nullptr;
    /// Seconds of the pause after each interstitial request, and seconds left of the current
    /// pause; the cloud database's interval writes both (setInterval).
    float intervalTime = DefaultInterval;
    float timer = DefaultInterval;
    bool canshowInter = false;

    void Inter();
    void ResetTimer();
    void Reward(const std::string& rt);
    void ShowBanner();
    void HideBanner();
    void addExtraCoins();
    /// Asks the store for its in-app review; `ReviewPanel` (may be null) is the fallback shown at
    /// once and again when the request fails.
    void OpenReviewPrompt(engine::GameObject* ReviewPanel);
    /// The cloud database's interval: both the time left and every later pause take it. Main
    /// thread only (the cloud client hands its results over through its main-thread queue).
    void setInterval(float seconds);

    static bool noAds();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    engine::Routine showBannerLater();
    // Checked at creation instead of `instance`, which a run that ended without callbacks (a
    // finished engine in the same process) can leave pointing at a gone front.
    static inline engine::Ref<AdManager> _live;
};
