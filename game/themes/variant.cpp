/*
 * Advances a shared counter at creation and uses it at start to pick the one child to show.
 */
#include "game/themes/variant.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"

void Velmora_Variant::awake() {
    if (Offset == -1) {
        Offset = engine::Random::range(2, 5);
        index = Offset;
    }
    ++index;
}

void Velmora_Variant::start() {
    count = transform().childCount();
    enableNext();
}

void Velmora_Variant::enableNext() {
    if (count == 0) return;
    // The remainder is written back to the shared counter: 7 with three children becomes 1, and
    // later variants go on from 1. The return above keeps the divisor from being zero.
    index %= count;
    engine::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) t.child(i)->gameObject().setActive(i == index);
}
