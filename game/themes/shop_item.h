#pragma once
/// One theme in the shop: not owned (buy shown) -> after an affordable tap on buy, awaiting
/// confirmation (confirm shown) -> after confirm, owned and selected at once. Ownership is stored
/// under the theme's name followed by "status" (1 = owned); the default theme is always owned.
/// Only one item of the shop awaits confirmation at a time, a confirm tap that comes too soon
/// after the price tap (the second tap of a double tap) is ignored, and a price the player cannot
/// pay shakes with a low "uh-uh", with no message.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/theme.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine
class Velmora_ThemeController;

class Velmora_ShopItem : public engine::Component {
public:
    static constexpr int Price = 800;
    /// A confirm tap this soon after the price tap (real seconds) is the second tap of the same
    /// double tap: phones count two taps within 0.3 s as one double tap. Any later tap buys.
    static constexpr float ConfirmDelay = 0.3f;
    /// How long the price shakes when it cannot be paid (real seconds).
    static constexpr float ShakeTime = 0.4f;

    // Set in the scene.
    Velmora_Theme velmoraTheme = Velmora_Theme::Default;
    engine::Ref<engine::GameObject> confirm, buy, selected;
    engine::Ref<engine::Label> priceText, secondPrice;
    engine::Ref<engine::Image> coinBG;

    /// Fixed on the item, not a scene setting.
    const int price = Price;

    void onBuyClick();
    void onConfirmClick();
    void onSelectClick();
    void handleThemeChanged(int t);

    /// The store key of a theme's ownership ("Spacestatus").
    static std::string statusKey(Velmora_Theme theme);
    bool GetStatus() const;
    bool awaitingConfirm() const;
    /// Back from awaiting confirmation to the price button.
    void cancelConfirm();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void setBuy();
    void refuse();
    engine::Routine shakePrice();

    double _confirmShownAt = 0;
    engine::Vec2 _buyHome{0, 0};
    engine::RoutineHandle _shake;

    engine::Ref<Velmora_ThemeController> _themes;
};
