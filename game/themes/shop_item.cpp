#include "game/themes/shop_item.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/themes/color_palette.h"
#include "game/themes/shop_controller.h"
#include "game/themes/theme_controller.h"
#include "game/ui/coin_master.h"

namespace {

void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

std::string Velmora_ShopItem::statusKey(Velmora_Theme theme) {
    const std::string_view name = Velmora_ThemeController::themeName(theme);
    // A theme outside the five has no name; its key still cannot collide with a real one.
    return name.empty() ? fmt::format("Theme{}status", int(theme)) : std::string(name) + "status";
}

void Velmora_ShopItem::awake() {
    if (velmoraTheme == Velmora_Theme::Default) setBuy();
}

void Velmora_ShopItem::start() {
    const bool owned = GetStatus();
    show(confirm, false);
    show(buy, !owned);
    const std::string text = std::to_string(price);
    if (priceText) priceText->text = text;
    if (secondPrice) secondPrice->text = text;
    _themes = Velmora_ThemeController::Instance;
    if (Velmora_ThemeController* t = _themes.get())
        t->onThemeChanged.add(this, &Velmora_ShopItem::handleThemeChanged);
    if (Velmora_ShopController* shop = Velmora_ShopController::Instance; shop && coinBG) {
        const Velmora_Sprite& badge =
            Velmora_CoinMaster::GetCoin() < price ? shop->passive : shop->active;
        badge.applyTo(*coinBG);
    }
}

void Velmora_ShopItem::onDestroy() {
    if (Velmora_ThemeController* t = _themes.get())
        t->onThemeChanged.remove(this, &Velmora_ShopItem::handleThemeChanged);
}

bool Velmora_ShopItem::GetStatus() const {
    return engine::Prefs::getInt(statusKey(velmoraTheme), 0) == 1;
}

void Velmora_ShopItem::setBuy() {
    engine::Prefs::setInt(statusKey(velmoraTheme), 1);
}

void Velmora_ShopItem::onBuyClick() {
    if (Velmora_CoinMaster::GetCoin() < price) return;
    engine::Log::info("BY Par click thyu");
    show(buy, false);
    show(confirm, true);
}

void Velmora_ShopItem::onConfirmClick() {
    if (Velmora_CoinMaster::GetCoin() < price) return;
    // UseCoin refuses a payment the balance does not cover, so a tampered count can never be
    // driven below zero; a refused payment buys nothing.
    if (!Velmora_CoinMaster::UseCoin(price)) return;
    setBuy();
    show(confirm, false);
    engine::Trace::emit("event", "purchase",
                        {{"theme", Velmora_ThemeController::themeName(velmoraTheme)},
                         {"price", price},
                         {"balance", Velmora_CoinMaster::GetCoin()}});
    if (Velmora_CoinMaster::Instance) Velmora_CoinMaster::Instance->updateCoin();
    onSelectClick();
}

void Velmora_ShopItem::onSelectClick() {
    engine::Log::info("cliak thay se");
    if (Velmora_ThemeController* t = Velmora_ThemeController::Instance)
        t->changeTheme(velmoraTheme);
    else
        engine::Log::warning("shop: no theme controller in the scene; the theme is not changed");
    Velmroa_ColorPalette::prepareRefrash();
}

void Velmora_ShopItem::handleThemeChanged(int t) {
    show(selected, t == static_cast<int>(velmoraTheme));
}
