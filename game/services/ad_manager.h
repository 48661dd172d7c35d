#pragma once
/// The advertisement front: the one object the game asks for an interstitial or a rewarded
/// video. It talks to the ad service of platform/ and routes an earned reward back into the
/// game: "CountinueLevel" continues the lost level, "levelskip" skips it. The store int
/// "GmNoAd" equal to 501 switches every advertisement off. The first front survives scene
/// loads; a later one removes its own object.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

class AdManager : public engine::Component {
public:
    static inline AdManager* instance = nullptr;
    static constexpr int NoAdValue = 501;
    static constexpr const char* NoAdKey = "GmNoAd";
    static constexpr const char* ContinueReward = "CountinueLevel";
    static constexpr const char* SkipReward = "levelskip";

    /// Seconds of the pause after each interstitial request, and seconds left of the current
    /// pause; the cloud database's interval writes both.
    float intervalTime = 30;
    float timer = 0;

    void Inter();
    void Reward(const std::string& rt);

    static bool noAds();
    /// Pays out an earned reward of kind `rt`; any other kind pays nothing.
    static void routeReward(const std::string& rt);

protected:
    void awake() override;
    void onDestroy() override;

private:
    // Checked at creation instead of `instance`, which a run that ended without callbacks (a
    // finished engine in the same process) can leave pointing at a gone front.
    static inline engine::Ref<AdManager> _live;
};
