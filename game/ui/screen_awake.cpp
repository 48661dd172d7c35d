/*
 * Passes level-play changes from watchLevelPlay on to the display's keep-awake setting, and
 * releases that setting on destruction.
 */
#include "game/ui/screen_awake.h"

#include "engine/app/application.h"
#include "engine/core/object.h"
#include "game/core/game_controller.h"
#include "game/ui/level_play_watch.h"

void Velmora_ScreenAwake::start() {
    if (!Velmora_GameController::instance) return;
    // The callback checks this Ref, so a late change cannot switch keep-awake on again after
    // onDestroy.
    engine::Ref<Velmora_ScreenAwake> self = this;
    watchLevelPlay(*Velmora_GameController::instance, [self](bool playing) {
        if (self) engine::Screen::setKeepAwake(playing);
    });
}

void Velmora_ScreenAwake::onDestroy() {
    engine::Screen::setKeepAwake(false);
}
