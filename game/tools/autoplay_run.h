#pragma once
/// Plays named levels one at a time with the autoplayer, each as a one-level chain in the "Game"
/// scene of an engine of its own, and tells for each whether it was won: all its Kill objects
/// swallowed before a Save object fell and within the time limit (game seconds). A level's own
/// engine makes its result depend only on the seed and the level, not on the levels before it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class Velmora_GameController;
class Velmora_Autoplayer;

class Velmora_AutoplayRun {
public:
    static constexpr float DefaultTimeLimit = 90;

    struct Result {
        std::string name;
        bool won = false;
        float seconds = 0;  // game time from the level's start to its end
        int swallowed = 0;  // Kill objects swallowed
        int kills = 0;      // Kill objects the level holds
        std::string why;    // for a loss: what happened
    };

    /// Makes an engine for one level, seeded, with the "Game" scene registered and a scratch
    /// store (the level's progress is written as usual).
    using EngineMaker = std::function<std::unique_ptr<engine::Engine>(std::uint64_t seed)>;

    Velmora_AutoplayRun(EngineMaker makeEngine, std::uint64_t seed,
                        float timeLimit = DefaultTimeLimit);
    ~Velmora_AutoplayRun();

    /// Plays one level to its end. A name with no level file is a loss, not played.
    Result play(const std::string& name);

    /// "NAME won|lost SECONDS SWALLOWED", the reason of a loss in brackets after it.
    static std::string line(const Result& result);
    /// The last line of a run: counts, the levels lost, the slowest level, the pace.
    static std::string summary(const std::vector<Result>& results, double realSeconds);

private:
    void handleGameWin();
    void handleGameOver();
    void handleObjectFallen(engine::GameObject*) { ++_swallowed; }
    void unsubscribe();

    EngineMaker _makeEngine;
    std::uint64_t _seed;
    float _timeLimit;
    engine::Ref<Velmora_GameController> _game;
    enum class End { None, Won, Lost } _end = End::None;
    int _swallowed = 0;
};
