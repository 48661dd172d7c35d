#pragma once
/// Whether a level is in play: from its first touch (onGameStarted) until it is won, lost, its
/// bonus time ends, or the next level waits for its first touch.
#include <functional>

class Velmora_GameController;

/// Calls `changed` with true when play starts and false when it stops. The caller's function
/// checks its own lifetime (the controller may outlive it within a scene).
void watchLevelPlay(Velmora_GameController& game, std::function<void(bool playing)> changed);
