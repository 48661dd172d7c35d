#include "game/services/ad_manager.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "game/core/game_controller.h"
#include "game/ui/click_listener.h"
#include "platform/ad_service.h"

void AdManager::awake() {
    if (_live && _live.get() != this) {
        scene().destroy(&gameObject());
        return;
    }
    _live = this;
    instance = this;
    scene().dontDestroyOnLoad(&gameObject());
}

void AdManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

bool AdManager::noAds() {
    return engine::Prefs::getInt(NoAdKey, 0) == NoAdValue;
}

void AdManager::Inter() {
    engine::Trace::emit("ui", "ad.inter", {{"noAds", noAds()}});
    if (noAds()) return;
    AdService::current().showInterstitial();
}

void AdManager::Reward(const std::string& rt) {
    engine::Trace::emit("ui", "ad.reward", {{"kind", rt}, {"noAds", noAds()}});
    if (noAds()) return;
    // The reward may come long after this front is gone (a real SDK reports it later), so the
    // callback goes through the statics only.
    AdService::current().showRewarded(rt, [](const std::string& kind) { routeReward(kind); });
}

void AdManager::routeReward(const std::string& rt) {
    if (rt == SkipReward) {
        if (Velmora_ClickListener::Instance)
            Velmora_ClickListener::Instance->onSkipClicked();
        else
            engine::Log::warning("reward 'levelskip' earned with no click listener in the scene");
    } else if (rt == ContinueReward) {
        if (Velmora_GameController::instance)
            Velmora_GameController::instance->continueGame();
        else
            engine::Log::warning(
                "reward 'CountinueLevel' earned with no game controller in the scene");
    } else {
        engine::Log::info(fmt::format("reward '{}' pays nothing", rt));
    }
}
