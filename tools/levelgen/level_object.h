#pragma once
/// One row of a level file: a shape standing on the platform, in level coordinates (level units,
/// see game/core/level_space.h). Kinds are the level file's texts: "0" Kill, "1" Save, "2" coin,
/// anything else a plain obstacle.
#include <string>

namespace levelgen {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct LevelObject {
    char shape = 'B';  // B cube, S sphere, C cylinder, P pyramid, X composite prop
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec3 position;
    float angle = 0.0f;  // degrees about the vertical axis
    std::string kind = "0";

    bool isKill() const { return kind == "0"; }
    bool isSave() const { return kind == "1"; }
    bool isCoin() const { return kind == "2"; }
    /// Everything on the Save layer: the hole must never take it in a normal level.
    bool isAvoided() const { return !isKill() && !isCoin(); }

    /// Radius of a circle that holds the object's ground outline at any turn: boxes and
    /// pyramids by their half diagonal, round shapes by their radius, the prop by its own size.
    float footprintRadius() const;
    /// The y at which the object's base touches the platform surface.
    float standingY() const;
    /// Widest horizontal extent at scale, for the rule that a Kill must fit the hole.
    float across() const;
};

const char* shapeName(char shape);
const char* kindName(const std::string& kind);

}  // namespace levelgen
