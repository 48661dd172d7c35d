#pragma once
/// The launch state of the current play-through. Static, so it survives scene reloads within one
/// run; the level catalogue refreshes LevelToOpen and BonusLevelToOpen from the store each time
/// a game scene is loaded.
#include <string>

#include "game/common/game_mode.h"

class Velmora_GameConfig {
public:
    /// Catalogue index of the normal chain.
    static inline int LevelToOpen = 0;
    /// Index of the bonus chain.
    static inline int BonusLevelToOpen = 0;
    /// Position of the level in play within the chain.
    static inline int LevelIndex = 0;
    static inline Velmora_GameMode Mode = Velmora_GameMode::Normal;
    /// When not empty, a ','-separated chain of level names played instead of the catalogue's.
    static inline std::string CSV;
};

/// Whether the play-through is a bonus chain.
inline bool bonusMode() {
    return Velmora_GameConfig::Mode == Velmora_GameMode::Bonus;
}
