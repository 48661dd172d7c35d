#pragma once
/// Timing of the game flow, in seconds of game time.
class Velmora_Constants {
public:
    static constexpr float transitionTime = 0.2f;
    static constexpr float sleepTime = 0.8f;
    static constexpr float uiAnimTime = 0.3f;
    /// The flight from one platform to the next; falls are ignored meanwhile.
    static constexpr float flyTime = 1.95f;
    /// Length of a bonus countdown.
    static inline int BonusTime = 30;
};
