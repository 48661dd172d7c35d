/*
 * Folds six controller events into one playing signal; repeats are not filtered, so `changed` can
 * hear false several times in a row.
 */
#include "game/ui/level_play_watch.h"

#include "game/core/game_controller.h"

void watchLevelPlay(Velmora_GameController& game, std::function<void(bool)> changed) {
    game.onGameStarted.add([changed] { changed(true); });
    auto stop = [changed] { changed(false); };
    game.onGameWin.add(stop);
    game.onGameOver.add(stop);
    game.onBonusEnd.add(stop);
    game.onNextLevel.add([stop](Velmora_Level*) { stop(); });
    game.onNewGame.add([stop](Velmora_Level*) { stop(); });
}
