#pragma once
/// One theme in the shop: not owned (buy shown) -> after an affordable tap on buy, awaiting
/// confirmation (confirm shown) -> after confirm, owned and selected at once. Ownership is stored
/// under the theme's name followed by "status" (1 = owned); the default theme is always owned.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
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

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void setBuy();

    engine::Ref<Velmora_ThemeController> _themes;
};
