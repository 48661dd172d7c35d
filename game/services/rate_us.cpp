#include "game/services/rate_us.h"

#include <fmt/format.h>

#include <ctime>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/core/level.h"
#include "game/core/prefs_manager.h"
#include "game/hole/player_controller.h"
#include "game/motion/popup_controller.h"
#include "game/services/ad_manager.h"
#include "game/services/star_selector.h"

namespace {

void setHoleInput(bool on) {
    if (Velmora_PlayerController* p = Velmora_PlayerController::Instance)
        on ? p->enableInput() : p->disableInput();
}

}  // namespace

int Velmora_RateUs::today() {
    if (dayOfYear) return dayOfYear();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_yday counts from 0, so 1 January gives 0 + 1 = 1.
    return local.tm_yday + 1;
}

void Velmora_RateUs::awake() {
    instance = this;
    // Decided here because start reads the result; the field is static, so each new component
    // overwrites the previous answer.
    ShowRateUs = checkRateUs();
    engine::Trace::emit(
        "rateus", "decision",
        {{"due", ShowRateUs}, {"level", Velmora_PrefsManager::GetLevel()}, {"day", today()}});
}

void Velmora_RateUs::start() {
    if (ShowRateUs) initRateUs();
}

void Velmora_RateUs::update() {
    if (engine::Button* b = submit.get()) b->interactable = velmoraStars && velmoraStars->rate > 0;
}

void Velmora_RateUs::onDestroy() {
    if (instance == this) instance = nullptr;
}

// The saved value is the first day due again: with 107 saved, day 106 gives -1 and is too early,
// day 107 gives 0 and passes. With nothing saved, the default of -1 lets any day pass.
bool Velmora_RateUs::CooledDown() {
    return today() - engine::Prefs::getInt(DayKey, -1) >= 0;
}

bool Velmora_RateUs::VersionCheck() {
    return engine::Prefs::getString(VersionKey, "") != engine::Application::version();
}

bool Velmora_RateUs::CheckCoolDown() {
    return CooledDown() && VersionCheck();
}

bool Velmora_RateUs::checkRateUs() const {
    if (!CheckCoolDown()) return false;
    // Levels 2 and 52 give 2, levels 9 and 59 give 9; level 50 gives 0 and is not due.
    const int level = Velmora_PrefsManager::GetLevel() % 50;
    return level == 2 || level == 9;
}

void Velmora_RateUs::CoolDownFor(int days) {
    engine::Prefs::setInt(DayKey, today() + days);
}

void Velmora_RateUs::SetVersion() {
    engine::Prefs::setString(VersionKey, engine::Application::version());
}

void Velmora_RateUs::initRateUs() {
    setHoleInput(false);
    engine::Log::info("init");
    // Saved before the request, so the flow is not due again today whatever the outcome: on day
    // 100 this saves 101, and 100 - 101 is negative.
    CoolDownFor(1);
    engine::Log::info("init  android");
    openRateUs();
}

void Velmora_RateUs::openRateUs() {
    engine::Trace::emit("rateus", "review");
    // An empty panel: a failed request shows nothing.
    engine::GameObject* panel = scene().createObject("review panel");
    if (AdManager* front = AdManager::instance)
        front->OpenReviewPrompt(panel);
    else
        engine::Log::warning("rate us: no ad front to ask the store for a review");
}

void Velmora_RateUs::showRatePopup() {
    Velmora_PopupController* popup = Velmora_PopupController::instance;
    if (!popup || !rateUsPopup) return;
    if (starsFace) starsFace->setActive(true);
    if (tellUsFace) tellUsFace->setActive(false);
    if (Velmora_StarSelector* stars = velmoraStars.get()) stars->clicked(0);
    // The card open now (the settings card) makes way.
    if (engine::GameObject* current = popup->content(); current && current != rateUsPopup.get())
        current->setActive(false);
    setHoleInput(false);
    popup->setPopup(rateUsPopup.get());
    // Back and a tap outside close the stars as their ✕ does.
    engine::Ref<Velmora_RateUs> self = this;
    popup->closeAction = [self] {
        if (self) self->closedFromButton();
    };
    popup->onClosed = [] { setHoleInput(true); };
    popup->popIn();
}

void Velmora_RateUs::later(std::function<void()> f, float delay) {
    // On real time: the card can be opened from the pause card's settings, while game time
    // stands still.
    startRoutine([](std::function<void()> then, float wait) -> engine::Routine {
        co_await engine::realSeconds(wait);
        then();
    }(std::move(f), delay));
}

void Velmora_RateUs::onRateClicked() {
    const int r = velmoraStars ? velmoraStars->rate : 0;
    // No star chosen is no rating: the popup waits for one (the button looks disabled meanwhile).
    if (r < 1) {
        engine::Log::info("rate us: submit with no star chosen; ignored");
        return;
    }
    engine::Trace::emit("rateus", "rated", {{"stars", r}});
    if (r >= 1 && r <= 3) {
        // On day 100 this saves 10099, which no day of the year reaches, so CooledDown stays false
        // until another call overwrites it.
        CoolDownFor(9999);
        if (Velmora_PopupController* popup = Velmora_PopupController::instance) popup->popOut();
        engine::Ref<Velmora_RateUs> self = this;
        // The tell-us face reuses the same popup, so it waits for the closing animation plus a
        // margin of 0.1. The component may be gone by then, hence the Ref.
        later(
            [self] {
                if (self) self->openTellUs();
            },
            Velmora_PopupController::animtime + 0.1f);
        return;
    }
    closeRateUs();
    // Four stars or more on day 100 save 107 and the current version; both checks must pass, so a
    // different version is needed as well.
    CoolDownFor(7);
    SetVersion();
}

// Closing without a rating saves no version, so the same version may ask again after the
// cool-down.
void Velmora_RateUs::closedFromButton() {
    engine::Trace::emit("rateus", "closed");
    closeRateUs();
    CoolDownFor(7);
}

void Velmora_RateUs::closeRateUs() {
    if (Velmora_PopupController* popup = Velmora_PopupController::instance) popup->popOut();
    // Restored directly, so the input returns even without a popup controller.
    setHoleInput(true);
}

void Velmora_RateUs::sendMail() {
    engine::Log::info("send mail");
    // What the player wrote stays on the device: there is no mail service to send it to.
    engine::Trace::emit("rateus", "tell_us", {{"characters", input ? input->text.size() : 0}});
    if (Velmora_PopupController* popup = Velmora_PopupController::instance) popup->popOut();
    engine::Ref<Velmora_RateUs> self = this;
    later(
        [self] {
            if (self) self->openMail();
        },
        Velmora_PopupController::animtime);
    setHoleInput(true);
}

void Velmora_RateUs::openTellUs() {
    // The content shows its tell-us face when it pops in again.
    if (starsFace) starsFace->setActive(false);
    if (tellUsFace) tellUsFace->setActive(true);
    Velmora_PopupController* popup = Velmora_PopupController::instance;
    if (!popup) return;
    // The closed popup has let go of its content; it takes it back before popping in.
    if (rateUsPopup) popup->setPopup(rateUsPopup.get());
    setHoleInput(false);  // the stars' close gave it back
    popup->onClosed = [] { setHoleInput(true); };
    popup->popIn();
}
