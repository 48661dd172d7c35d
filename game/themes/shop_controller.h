#pragma once
/// Opens and closes the theme shop through the shared popup; the shop is modal (a tap on the
/// dimmed area does not close it). Holds the two coin badges the items show.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/single.h"
#include "engine/ui/icons.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class Velmora_ShopItem;

/// A badge look: a drawn icon in a colour (the engine draws its interface from shapes).
struct Velmora_Sprite {
    engine::Icon icon = engine::Icon::Coin;
    engine::Color color{1, 1, 1, 1};
    void applyTo(engine::Image& image) const;
};

class Velmora_ShopController : public engine::Component {
public:
    static inline engine::Single<Velmora_ShopController> Instance;

    // Set in the scene.
    engine::Ref<engine::GameObject> shopPopup;
    /// The coin badge of an item the player can afford, and of one they cannot.
    Velmora_Sprite active, passive;

    void openShop();
    void closeShop();
    /// `item` now awaits confirmation; any other item waiting goes back to its price.
    void setPending(Velmora_ShopItem* item);
    void clearPending(Velmora_ShopItem* item);

protected:
    void awake() override;
    void onDestroy() override;

private:
    engine::Ref<Velmora_ShopItem> _pending;
};
