#pragma once
/// The rate-us flow: decides at each load of its scene whether to ask for a store rating (levels
/// whose number modulo 50 is 2 or 9, after a cool-down in days, not again in a version rated
/// high) and if so asks the store for its in-app review through the ad front. It carries the
/// handlers of the star-rating popup and its tell-us follow-up. "rate_day" holds the day of the
/// year from which the flow may be due again, "version" the app version rated high.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class Button;
class GameObject;
class InputField;
}  // namespace engine
class Velmora_StarSelector;

class Velmora_RateUs : public engine::Component {
public:
    static inline engine::Single<Velmora_RateUs> instance;
    /// Whether the flow is due in the current scene; set when the component is created.
    static inline bool ShowRateUs = false;
    static constexpr const char* DayKey = "rate_day";
    static constexpr const char* VersionKey = "version";

    engine::Ref<Velmora_StarSelector> velmoraStars;
    engine::Ref<engine::GameObject> rateUsPopup;
    engine::Ref<engine::InputField> input;
    /// The two faces of the popup's content: the stars, and the tell-us follow-up.
    engine::Ref<engine::GameObject> starsFace, tellUsFace;
    /// The popup's submit button: greyed out and dead until a star is chosen.
    engine::Ref<engine::Button> submit;

    bool checkRateUs() const;
    void initRateUs();
    void openRateUs();
    void onRateClicked();
    void closedFromButton();
    void closeRateUs();
    void sendMail();
    /// Shows the star popup (the settings card's rate button).
    void showRatePopup();

    /// Today's day of the year, 1 to 366, on the device's local date; tests replace it.
    static inline std::function<int()> dayOfYear;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void openMail() {}
    void later(std::function<void()> f, float delay);
    void openTellUs();
    static bool CooledDown();
    static bool VersionCheck();
    static bool CheckCoolDown();
    static void CoolDownFor(int days);
    static void SetVersion();
    static int today();
};
