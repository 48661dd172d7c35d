#pragma once
/// The scenery's building blocks, shared by the five themes' builders (one source file each in
/// this folder): cached materials and meshes, placed pieces and drawn parts, glints, variant
/// groups and spawner slots. Distances in world units; the chain runs along +z.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "engine/render/mesh.h"
#include "game/themes/variant.h"

namespace engine {
class Material;
}

namespace scenes::scenery {

// The scenery files are written in these few engine types.
using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Vec3;

// One flight of the chain: what a background piece covers along the forward axis, from a little
// behind its platform to the far end of the road that the camera sees ahead.
constexpr float Flight = 14.174f;
constexpr float GroundY = -2.95f;

Color operator*(Color c, float k);

// Scenery materials differ only in colour, so the renderer draws each mesh of them in one call.
std::shared_ptr<engine::Material> paint(Color c, bool lit = true);

// Made once: every renderer of a mesh is one instanced draw, a mesh made per piece is a draw each.
struct Meshes {
    std::shared_ptr<Mesh> torus;   ///< a ring in the x-z plane, for donuts and tyres
    std::shared_ptr<Mesh> ring;    ///< a planet's flat ring
    std::shared_ptr<Mesh> planet;  ///< a smoother sphere
};
const Meshes& meshes();

GameObject* piece(GameObject& parent, const char* name, Vec3 at, Vec3 size = Vec3(1),
                  Vec3 turn = Vec3(0));
// A drawn part: no shadows either way, which keeps the scenery off the shadow pass.
GameObject* part(GameObject& parent, const std::shared_ptr<Mesh>& mesh, Color c, Vec3 at, Vec3 size,
                 Vec3 turn = Vec3(0), bool lit = true);
GameObject* glint(GameObject& parent, Vec3 at, Color c);

// A variant component over a few alternative arrangements built by `build(holder, k)`.
template <typename Build>
void variants(GameObject& parent, const char* name, int count, Build build) {
    GameObject* holder = piece(parent, name, Vec3(0));
    for (int k = 0; k < count; ++k) build(*piece(*holder, "version", Vec3(0)), k);
    holder->addComponent<Velmora_Variant>();
}

// A spawner slot: one of the templates, placed in a box around `at`.
void spawnSlot(GameObject& parent, Vec3 at, std::vector<engine::Template> objs, float sMin,
               float sMax, float spread = 0.3f);

// The themes, in theme order: each fills a background piece's variant, and all but the ancient
// one put a prop in a slot beside a platform.
void defaultBackground(GameObject& v);
void spaceBackground(GameObject& v);
void candyBackground(GameObject& v);
void ancientBackground(GameObject& v);
void cityBackground(GameObject& v);
void defaultProp(GameObject& v, Vec3 at);
void spaceProp(GameObject& v, Vec3 at);
void candyProp(GameObject& v, Vec3 at);
void cityProp(GameObject& v, Vec3 at);
// The default theme's balloon, which the city flies too.
engine::Template balloon();

}  // namespace scenes::scenery
