#pragma once
/// The space a level is authored in, shared by the scene, the level tools and their tests.
/// Level coordinates are level units relative to the platform's centre: x across (right
/// positive), z along the chain (far edge positive), y up with the platform surface at 0. An
/// object of scale s stands on the surface when its y is s.y / 2 (the builder lifts the whole
/// level so that its lowest object stands on the surface anyway). The level object is scaled by
/// `levelScale` inside its platform, so one level unit is 0.4 m in the world; the game's
/// world-space constants (the hole's start offset, the drag gain, the pull of the gravity field,
/// the camera's offsets) are sized for a platform of that size.
namespace level_space {

/// World metres per level unit.
inline constexpr float levelScale = 0.4f;

/// Half the platform's width (x) and length (z).
inline constexpr float halfWidth = 3.2f;
inline constexpr float halfLength = 6.0f;
/// Objects stay inside |x| <= playableHalfWidth and playableMinZ <= z <= playableMaxZ, so that
/// none overhangs an edge and the hole's starting place (near edge) is clear.
inline constexpr float playableHalfWidth = 2.85f;
inline constexpr float playableMinZ = -0.8f;
inline constexpr float playableMaxZ = 5.65f;
/// Where the hole waits when a level starts (0.84 m before the level's origin).
inline constexpr float holeStartZ = -2.1f;
/// The hole's radius at its scene size.
inline constexpr float holeRadius = 0.68f;
/// The most objects a level builds; rows past it are left out. Thousands of objects on one
/// spot would exhaust memory once they fall together.
inline constexpr int maxObjects = 300;
/// Distance between the centres of neighbouring platforms, in world metres.
inline constexpr float levelGapMetres = 14.174f;
/// Size of each shape at scale 1: B cube 1 m, S sphere 1 m across, C cylinder 1 m across and
/// 1 m tall, P square pyramid 1 m base and 1 m tall. X, the composite prop, keeps its own size:
/// about 0.9 m across.
inline constexpr float baseSize = 1.0f;
inline constexpr float propSize = 0.9f;

}  // namespace level_space
