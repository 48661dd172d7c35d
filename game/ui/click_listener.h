#pragma once
/// One handler per button of the menus and end popups, bound by the scene, plus the screenshot
/// key (Space writes "no_ad.png" into screenshotPath()'s folder; not while a text field has
/// the keyboard). Retry works once per level: the store int "Reward" counts the
/// retries used on the current level and only the next-level action resets it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

class AdManager;

class Velmora_ClickListener : public engine::Component {
public:
    static inline engine::Single<Velmora_ClickListener> Instance;
    static constexpr const char* RewardKey = "Reward";
    static constexpr const char* ScreenshotFile = "no_ad.png";

    /// The store's web address; the page is this + "/store/apps/details?id=" + the app id.
    std::string storeAddress = "https://play.google.com";

    void onSettingsClicked();
    void onSettingsCloseClicked();
    void onShopClicked();
    void onShopCloseClicked();
    /// Pays for a skip with a rewarded video; the skip itself comes with the reward.
    void OnClickSkipButtton();
    /// The earned skip reward (AdManager::SkipReward).
    void onSkipClicked();
    /// The advertisement front's reward (heard from start on): the skip reward skips the level;
    /// other kinds are not this listener's.
    void rewardEarned(const std::string& kind);
    void OpenRate();
    void onNoThanksClicked();
    void onRestartClicked();
    /// Continues the lost level at once, without an advertisement.
    void onWatchAdClicked();
    void onRetryClicked();
    void onNextLevelClicked();

    /// Where the screenshot key writes: $VELMORA_SCREENSHOT_DIR, else "screenshots" beside the
    /// saved progress.
    static std::string screenshotPath();

    /// The store page address built from storeAddress and the app's identifier.
    std::string storePage() const;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    engine::Ref<AdManager> _ads;  // the front whose rewards this listener hears
};
