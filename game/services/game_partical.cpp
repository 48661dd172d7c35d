/*
 * Activates a scene panel on request; an unset panel is skipped.
 */
#include "game/services/game_partical.h"

#include "engine/core/game_object.h"

void GamePartical::Partical1() {
    if (Panel1) Panel1->setActive(true);
}

void GamePartical::Partical2() {
    if (Panel2) Panel2->setActive(true);
}
