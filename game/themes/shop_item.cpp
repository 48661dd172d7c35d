#include "game/themes/shop_item.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/sound/sound.h"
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
    if (auto* rect = buy ? buy->getComponent<engine::RectTransform>() : nullptr)
        _buyHome = rect->anchoredPosition;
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

bool Velmora_ShopItem::awaitingConfirm() const {
    return confirm && confirm->activeSelf();
}

void Velmora_ShopItem::cancelConfirm() {
    if (!awaitingConfirm()) return;
    show(confirm, false);
    show(buy, !GetStatus());
    if (Velmora_ShopController* shop = Velmora_ShopController::Instance) shop->clearPending(this);
}

void Velmora_ShopItem::onBuyClick() {
    if (Velmora_CoinMaster::GetCoin() < price) {
        refuse();
        return;
    }
    engine::Log::info("BY Par click thyu");
    if (Velmora_ShopController* shop = Velmora_ShopController::Instance) shop->setPending(this);
    show(buy, false);
    show(confirm, true);
    _confirmShownAt = engine::Time::state().realtimeSinceStartup;
}

void Velmora_ShopItem::onConfirmClick() {
    if (!awaitingConfirm()) return;
    // CONFIRM takes the price button's place, so the second tap of a double tap lands on it.
    if (engine::Time::state().realtimeSinceStartup - _confirmShownAt < ConfirmDelay) {
        engine::Trace::emit("ui", "shop.confirm_too_soon",
                            {{"theme", Velmora_ThemeController::themeName(velmoraTheme)}});
        return;
    }
    // The balance may have changed since the price tap (another theme bought meanwhile), and
    // the payment is refused when the balance does not cover it, so a tampered count can never
    // be driven below zero; a refused payment buys nothing and shakes. The coins and the
    // ownership are one write: a crash between them can neither take the coins without the
    // theme nor give the theme for nothing.
    if (!Velmora_CoinMaster::PayFor(price, statusKey(velmoraTheme))) {
        cancelConfirm();
        refuse();
        return;
    }
    Velmora_Sound::Play(Velmora_SoundName::Buy);
    show(confirm, false);
    if (Velmora_ShopController* shop = Velmora_ShopController::Instance) shop->clearPending(this);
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

void Velmora_ShopItem::refuse() {
    engine::Trace::emit("ui", "shop.not_enough_coins",
                        {{"theme", Velmora_ThemeController::themeName(velmoraTheme)},
                         {"price", price},
                         {"balance", Velmora_CoinMaster::GetCoin()}});
    Velmora_Sound::Play(Velmora_SoundName::Deny);
    stopRoutine(_shake);
    _shake = startRoutine(shakePrice());
}

engine::Routine Velmora_ShopItem::shakePrice() {
    engine::RectTransform* rect = buy ? buy->getComponent<engine::RectTransform>() : nullptr;
    if (!rect) co_return;
    engine::Ref<engine::RectTransform> keep = rect;
    const engine::Vec2 home = _buyHome;
    // Four swings to and fro, dying away: the usual "no" of a phone game's button.
    constexpr float Amplitude = 18, Swings = 4;
    for (float t = 0; t < ShakeTime && keep; t += engine::Time::unscaledDeltaTime()) {
        const float fade = 1 - t / ShakeTime;
        keep->anchoredPosition.x =
            home.x + Amplitude * fade * std::sin(t / ShakeTime * Swings * 2 * 3.14159265f);
        co_await engine::nextFrame();
    }
    if (keep) keep->anchoredPosition = home;
}

void Velmora_ShopItem::handleThemeChanged(int t) {
    show(selected, t == static_cast<int>(velmoraTheme));
}
