#pragma once
/// The game's sounds and music loops. Their clip names (trace lines, the sounds tool) are the
/// lower-case words: "pop", "fail", ..., "music.menu", "music.play".
enum class Velmora_SoundName : int {
    Pop,    ///< a Kill object swallowed (pitch set by the run of swallows)
    Fail,   ///< a Save object swallowed
    Win,    ///< the chain won, with the confetti
    Lose,   ///< the game-over card
    Gate,   ///< the gate opening and the flight to the next platform
    Coin,   ///< one coin counted
    Coins,  ///< coins counted up into the balance
    Buy,    ///< a theme bought
    Tap,    ///< a button pressed
    Tick,   ///< a second of the bonus clock's last five
    Deny,   ///< a price the player cannot pay
    MenuMusic,
    PlayMusic,
    Count
};
