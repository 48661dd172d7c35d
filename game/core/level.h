#pragma once
/// The objects of one platform, built from a level text, and the lists that decide winning:
/// `killBricks` empty clears the level. Rows are `SHAPE,sx@sy@sz,x@y@z,angle,kind;` (see
/// assets/Levels/README.md).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/template.h"

class Velmora_Platform;
class Velmora_Brick;
class Velmora_Coin;

class Velmora_Level : public engine::Component {
public:
    /// Shape templates by shape letter: B, S, C, P, X (at least five).
    std::vector<engine::Template> shapes;
    /// What a coin row (kind "2") is built from: a Velmora_Coin whose first child is swallowed.
    engine::Template coinTemplate;
    int index = 0;
    Velmora_Platform* velmoraPlatform = nullptr;
    /// The level's name in the chain, for log lines about its text.
    std::string sourceName;

    int totalSaves() const { return _totalSaves; }
    int totalKills() const { return _totalKills; }
    // Held by weak reference: a brick destroyed by any path reads as missing, never dangles.
    const std::vector<engine::Ref<Velmora_Brick>>& saveBricks() const { return _saveBricks; }
    const std::vector<engine::Ref<Velmora_Brick>>& killBricks() const { return _killBricks; }
    const std::vector<engine::Ref<Velmora_Coin>>& coins() const { return _coins; }

    /// Builds the level's objects from a level text. A malformed row, a Kill object or coin off
    /// the platform and rows past the cap (level_space::maxObjects) are skipped with a log line
    /// naming the level and the row; the rest is built.
    void GenerateLevelWithCSV(const std::string& levelData);
    /// Whether the text builds anything that clears the level when swallowed (a Kill object or
    /// a coin on the platform). One without can never be cleared. Logs nothing.
    static bool HasObjective(const std::string& levelData);
    /// Activates the level and collects its bricks by layer.
    void enableLevel();
    /// Takes a swallowed brick out of play (null: nothing happens).
    void brickFallen(Velmora_Brick* b);
    static int GetShapeIndex(const std::string& s);

private:
    void collectBricks();
    int _totalSaves = 0;
    int _totalKills = 0;
    std::vector<engine::Ref<Velmora_Brick>> _saveBricks;
    std::vector<engine::Ref<Velmora_Brick>> _killBricks;
    std::vector<engine::Ref<Velmora_Coin>> _coins;
};
