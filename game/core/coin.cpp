/*
 * Puts the coin's first child on the kill layer and in the kill colour through a delayed call made
 * from start; without a moves instance nothing happens.
 */
#include "game/core/coin.h"

#include "engine/core/game_object.h"
#include "game/common/layers.h"
#include "game/common/object_color.h"
#include "game/motion/moves.h"
#include "game/themes/colored_object.h"

void Velmora_Coin::start() {
    if (!Velmora_Moves::instance) return;
    // The coin may be destroyed before the delayed call runs, so the call holds this reference and
    // tests it first.
    engine::Ref<Velmora_Coin> self = this;
    Velmora_Moves::instance->executeWithDelay([self] {
        if (!self) return;
        engine::Transform* first = self->transform().child(0);
        if (!first) return;
        first->gameObject().setLayer(int(Velmora_Layers::KillBrick));
        if (auto* colored = first->gameObject().getComponent<Velmora_ColoredObject>()) {
            colored->color = Velmora_ObjectColor::KillColor;
            colored->setMaterial();
        }
    });
}
