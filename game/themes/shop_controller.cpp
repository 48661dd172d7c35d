/*
 * Sets up the shared popup for the shop and remembers the one item awaiting confirmation. An item
 * registers through setPending when its price is tapped and leaves through clearPending; starting
 * another item's confirmation or closing the shop cancels it.
 */
#include "game/themes/shop_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/ui/image.h"
#include "game/motion/popup_controller.h"
#include "game/themes/shop_item.h"
#include "game/ui/coin_master.h"

void Velmora_Sprite::applyTo(engine::Image& image) const {
    image.setIcon(icon);
    image.setColor(color);
}

void Velmora_ShopController::awake() {
    Instance = this;
}

void Velmora_ShopController::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Velmora_ShopController::openShop() {
    auto* popup = Velmora_PopupController::instance.get();
    if (!popup) {
        engine::Log::warning("shop: no popup controller in the scene");
        return;
    }
    if (shopPopup) popup->setPopup(shopPopup.get());
    popup->fadeClosable = false;
    // Back closes the shop as its ✕ does (a confirmation under way is dropped with it).
    popup->closeAction = [self = engine::Ref<Velmora_ShopController>(this)] {
        if (self) self->closeShop();
    };
    engine::Trace::emit("ui", "shop.open", {{"coins", Velmora_CoinMaster::GetCoin()}});
    popup->popIn();
}

void Velmora_ShopController::setPending(Velmora_ShopItem* item) {
    // With A waiting and B tapped, A's cancelConfirm calls clearPending(A), which empties _pending
    // before B is stored; passing A again cancels nothing.
    if (Velmora_ShopItem* old = _pending.get(); old && old != item) old->cancelConfirm();
    _pending = item;
}

void Velmora_ShopController::clearPending(Velmora_ShopItem* item) {
    // An item that is no longer the pending one must not clear its successor.
    if (_pending.get() == item) _pending = nullptr;
}

void Velmora_ShopController::closeShop() {
    // A confirmation is not carried over to the next visit of the shop.
    if (Velmora_ShopItem* old = _pending.get()) old->cancelConfirm();
    auto* popup = Velmora_PopupController::instance.get();
    // The confirmation is dropped even when there is no popup to close.
    if (!popup) return;
    engine::Trace::emit("ui", "shop.close", {{"coins", Velmora_CoinMaster::GetCoin()}});
    popup->popOut();
}
