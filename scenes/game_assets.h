#pragma once
/// The game scene's shared assets: palette materials, the platform and road materials with their
/// generated cut-out textures, and the meshes built by code. Materials are shared for the life of
/// the process, as the palette expects: colours survive scene reloads.
#include <array>
#include <memory>

#include "engine/core/math.h"

namespace engine {
class Material;
class Mesh;
class Texture;
}  // namespace engine

namespace scenes {

/// World sizes the scene is built to (level units times the level's scale).
struct GameGeometry {
    static constexpr float platformWidth = 2.56f;  // x
    static constexpr float platformLength = 4.8f;  // z
    static constexpr float platformDepth = 0.32f;
    static constexpr float holeRadius = 0.272f;
    static constexpr float holeDepth = 0.75f;
    static constexpr float roadWidth = 1.0f;
    /// The platform texture's tiling and the centre of its cut-out, fitted to the hole cut-out
    /// offsets (so that the opening drawn sits exactly under the hole).
    static constexpr engine::Vec2 platformTiling{0.373f / 0.7869292f, 0.4185f / 0.8861682f};
    static constexpr engine::Vec2 platformCutout{0.48750f, 0.48671f};
    static constexpr engine::Vec2 roadTiling{1.0f, 0.8764f};
    static constexpr engine::Vec2 roadCutout{0.732f, 0.8357f};
};

struct GameAssets {
    /// One per colour slot (SaveColor .. HoleColor), recoloured by the palette.
    std::array<std::shared_ptr<engine::Material>, 7> slots;
    std::shared_ptr<engine::Material> water, defaultBG, platform, road;
    std::shared_ptr<engine::Material> holeInside, cloud, coinGold, splash, shadowless;
    std::shared_ptr<engine::Mesh> holeWall, holeRim, holeLip, disc;
};

/// The process's one set of game assets, made on first use.
GameAssets& gameAssets();

}  // namespace scenes
