/*
 * Applies data to its own transform once, without extra scaling.
 */
#include "game/themes/randomizer.h"

void Velmora_Randomizer::start() {
    data.apply(transform());
}
