/*
 * Stores the clicked number as the rate and repaints the row: r = 3 gives indexes 0 to 2 the full
 * look, and null entries are skipped.
 */
#include "game/services/star_selector.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"

void Velmora_StarSelector::start() {
    _count = int(stars.size());
}

void Velmora_StarSelector::clicked(int r) {
    rate = r;
    engine::Log::info(std::to_string(r));
    for (int i = 0; i < int(stars.size()); ++i) {
        engine::Image* star = stars[i].get();
        if (!star) continue;
        const StarLook& look = i < r ? full : empty;
        star->setIcon(look.icon);
        star->setColor(look.color);
    }
}
