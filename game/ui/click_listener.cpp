/*
 * Turns button presses into calls on the scene's controllers, the advertisement front and the
 * stored progress. Each handler looks its controller up at the moment of the press, so a missing
 * one costs a warning and that one step, while the handler's other steps still run. A skip takes
 * two stages: the button asks for the reward, and the skip itself runs when rewardEarned hears the
 * matching kind. Retry and next level share the stored retry count and end by loading the scene
 * again.
 */
#include "game/ui/click_listener.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/prefs_manager.h"
#include "game/services/ad_manager.h"
#include "game/themes/color_palette.h"
#include "game/themes/shop_controller.h"
#include "game/ui/interface_controller.h"
#include "platform/promo/cross_promo_service.h"

namespace {

// The handlers reach other singletons of the scene; a scene built without one of them logs the
// press it cannot serve instead of crashing.
Velmora_InterfaceController* ui(const char* action) {
    if (!Velmora_InterfaceController::Instance)
        engine::Log::warning(fmt::format("{}: no interface controller in the scene", action));
    return Velmora_InterfaceController::Instance;
}

Velmora_GameController* game(const char* action) {
    if (!Velmora_GameController::instance)
        engine::Log::warning(fmt::format("{}: no game controller in the scene", action));
    return Velmora_GameController::instance;
}

Velmora_ShopController* shop(const char* action) {
    if (!Velmora_ShopController::Instance)
        engine::Log::warning(fmt::format("{}: no shop controller in the scene", action));
    return Velmora_ShopController::Instance;
}

AdManager* ads(const char* action) {
    if (!AdManager::instance)
        engine::Log::warning(fmt::format("{}: no advertisement front", action));
    return AdManager::instance;
}

}  // namespace

void Velmora_ClickListener::awake() {
    Instance = this;
}

void Velmora_ClickListener::start() {
    // The front is remembered so that onDestroy unsubscribes from the same one, even if
    // AdManager::instance has changed by then.
    _ads = AdManager::instance;
    if (AdManager* a = _ads.get())
        a->onRewardEarned.add(this, &Velmora_ClickListener::rewardEarned);
}

void Velmora_ClickListener::onDestroy() {
    if (AdManager* a = _ads.get())
        a->onRewardEarned.remove(this, &Velmora_ClickListener::rewardEarned);
    if (Instance == this) Instance = nullptr;
}

void Velmora_ClickListener::rewardEarned(const std::string& kind) {
    if (kind == AdManager::SkipReward) onSkipClicked();
}

std::string Velmora_ClickListener::screenshotPath() {
    // Into the folder asked for, else beside the saved progress: never the working folder,
    // which may be anyone's source tree.
    std::filesystem::path folder;
    // A variable that is set but empty counts as not set.
    if (const char* asked = std::getenv("VELMORA_SCREENSHOT_DIR"); asked && *asked)
        folder = asked;
    else
        folder = std::filesystem::path(engine::PreferenceStore::defaultPath()).parent_path() /
                 "screenshots";
    // The file name is fixed, so each screenshot goes to the same path within a folder.
    return (folder / ScreenshotFile).string();
}

void Velmora_ClickListener::update() {
    // The key reads as down only while no text field has the keyboard.
    if (!engine::Input::keyDown(engine::Key::Space)) return;
    const std::string path = screenshotPath();
    std::error_code ec;
    // The error code overload reports a failure without throwing; the result is not checked, and
    // the capture is attempted either way.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    engine::Trace::emit("ui", "screenshot", {{"file", path}});
    engine::Application::captureScreenshot(path);
}

void Velmora_ClickListener::onSettingsClicked() {
    if (auto* c = ui("settings")) c->openSettings();
}

void Velmora_ClickListener::onSettingsCloseClicked() {
    if (auto* c = ui("settings close")) c->closeSettings();
}

void Velmora_ClickListener::onShopClicked() {
    if (auto* c = shop("shop")) c->openShop();
}

void Velmora_ClickListener::onShopCloseClicked() {
    if (auto* c = shop("shop close")) c->closeShop();
}

void Velmora_ClickListener::OnClickSkipButtton() {
    // Nothing is skipped here: without an advertisement front the press ends with the warning.
    if (auto* a = ads("skip")) a->Reward(AdManager::SkipReward);
}

void Velmora_ClickListener::onSkipClicked() {
    // The promotion changes even when there is no game controller to skip the level.
    CrossPromoService::current().newPromotion();
    if (auto* g = game("skip")) g->skipLevel();
}

std::string Velmora_ClickListener::storePage() const {
    return storeAddress + "/store/apps/details?id=" + engine::Application::identifier();
}

void Velmora_ClickListener::OpenRate() {
    engine::Application::openURL(storePage());
}

void Velmora_ClickListener::onNoThanksClicked() {
    // The advertisement is optional: when the front is missing, the promotion and the restart
    // still follow. Velmora_PressOn also calls this handler when it finds no button to press after
    // a loss.
    if (auto* a = ads("no thanks")) a->Inter();
    CrossPromoService::current().newPromotion();
    onRestartClicked();
}

void Velmora_ClickListener::onRestartClicked() {
    if (auto* g = game("restart")) g->restartGame();
}

void Velmora_ClickListener::onWatchAdClicked() {
    if (auto* g = game("continue")) g->continueGame();
}

void Velmora_ClickListener::onRetryClicked() {
    // A damaged negative count must not buy extra retries.
    const int used = std::max(0, engine::Prefs::getInt(RewardKey, 0));
    // With nothing stored, the first press reads 0, stores 1 and reloads; the next press reads 1
    // and is refused until onNextLevelClicked sets the count back to 0. A stored -5 reads as 0 and
    // becomes 1, so it too gives a single retry.
    if (used > 0) {
        engine::Trace::emit("ui", "retry.refused", {{"reward", used}});
        return;
    }
    engine::Log::info(std::to_string(used));
    // The retry is counted before the reload is requested.
    engine::Prefs::setInt(RewardKey, used + 1);
    engine::SceneManager::loadScene("Game");
}

void Velmora_ClickListener::onNextLevelClicked() {
    engine::Prefs::setInt(RewardKey, 0);
    CrossPromoService::current().newPromotion();
    Velmroa_ColorPalette::prepareRefrash();
    // Mode, index and bonus progress are set before the scene load is requested. Velmora_PressOn
    // repeats these steps itself when the scene has no click listener, so a change here usually
    // belongs there too.
    Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
    Velmora_GameConfig::LevelIndex = 0;
    Velmora_PrefsManager::NextBonusLevel();
    engine::SceneManager::loadScene("Game");
}
