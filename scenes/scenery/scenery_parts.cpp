/*
 * Builds scenery objects out of shared resources. A drawn part is placed by `piece`, which every
 * builder here uses to create its object, and gets its material from `paint`. The materials and
 * the special meshes sit in function-local statics, made on first use and kept until the program
 * ends. A change to a material or mesh obtained here therefore shows on everything that uses it.
 */
#include "scenes/scenery/scenery_parts.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/themes/sparkle.h"
#include "game/themes/theme_spawner.h"

namespace scenes::scenery {
namespace {

// A ring lying in the x-z plane, radius 0.5 to the tube's centre, for donuts and tyres.
std::shared_ptr<Mesh> makeTorus(float tube, int around, int across) {
    // The loops run to `around` and `across` inclusive, so the seam vertices exist twice: same
    // place, but texture coordinate 0 on one copy and 1 on the other. The 18 by 8 torus has 19 * 9
    // = 171 vertices and 864 indices.
    std::vector<Vec3> pos, nrm;
    std::vector<engine::Vec2> uv;
    std::vector<std::uint32_t> idx;
    for (int i = 0; i <= around; ++i) {
        const float a = 6.2831853f * float(i) / float(around);
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        for (int j = 0; j <= across; ++j) {
            const float b = 6.2831853f * float(j) / float(across);
            const Vec3 n = dir * std::cos(b) + Vec3(0, std::sin(b), 0);
            // With tube 0.18 the ring reaches from 0.32 to 0.68 from its centre.
            pos.push_back(dir * 0.5f + n * tube);
            nrm.push_back(n);
            uv.emplace_back(float(i) / float(around), float(j) / float(across));
        }
    }
    const auto row = std::uint32_t(across + 1);
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            // `a + 1` is the next vertex round the tube and `b` the same one a step along the
            // ring. With rows of 9, i = 1 and j = 2 give a = 11 and b = 20, so the triangles are
            // 11, 12, 20 and 20, 12, 21. Keep this order: it makes both face outward, as the
            // normals do.
            const std::uint32_t a = std::uint32_t(i) * row + std::uint32_t(j), b = a + row;
            idx.insert(idx.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return Mesh::create(pos, nrm, uv, idx, "torus");
}

}  // namespace

// Shades a colour and leaves its alpha alone. Nothing is clamped, so a factor above 1 can push a
// channel past 1.
Color operator*(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

std::shared_ptr<engine::Material> paint(Color c, bool lit) {
    static std::map<std::tuple<float, float, float, bool>, std::shared_ptr<engine::Material>> cache;
    // The lookup inserts a null pointer for a new key, which the test below then fills. Channels
    // are compared exactly, so a shade such as `c * 0.8f` gets its own entry; alpha is not part of
    // the key.
    auto& m = cache[{c.r, c.g, c.b, lit}];
    if (!m) {
        m = engine::Material::create(c, "scenery");
        m->lit = lit;
    }
    return m;
}

const Meshes& meshes() {
    // The initialisers follow the field order of `Meshes`: torus, ring, planet.
    static const Meshes m{makeTorus(0.18f, 18, 8), Mesh::ring(0.62f, 1.0f, 0.02f, 48),
                          Mesh::sphere(24, 16)};
    return m;
}

// Position, turn and scale are local, so whatever hangs under a scaled piece is scaled with it.
GameObject* piece(GameObject& parent, const char* name, Vec3 at, Vec3 size, Vec3 turn) {
    GameObject* o = parent.scene().createObject(name, &parent.transform());
    o->transform().setLocalPosition(at);
    o->transform().setLocalEulerAngles(turn);
    o->transform().setLocalScale(size);
    return o;
}

GameObject* part(GameObject& parent, const std::shared_ptr<Mesh>& mesh, Color c, Vec3 at, Vec3 size,
                 Vec3 turn, bool lit) {
    GameObject* o = piece(parent, "part", at, size, turn);
    auto* r = o->addComponent<engine::MeshRenderer>(mesh, paint(c, lit));
    r->castShadows = false;
    r->receiveShadows = false;
    return o;
}

GameObject* glint(GameObject& parent, Vec3 at, Color c) {
    GameObject* o = piece(parent, "glint", at);
    auto* p = o->addComponent<engine::ParticleSystem>();
    // One particle per burst, with no speed, so it twinkles where it was placed.
    p->burstCount = 1;
    p->startLifetime = {0.6f, 0.9f};
    p->startSpeed = {0, 0};
    p->startSize = {0.5f, 0.8f};
    p->startColor = c;
    p->endColor = {1, 1, 1, 0};
    p->endSize = 0.2f;
    p->rotationSpeed = {-90, 90};
    p->look = engine::ParticleLook::Sparkle;
    p->additive = true;
    p->maxParticles = 2;
    o->addComponent<Velmora_Sparkle>();
    return o;
}

void spawnSlot(GameObject& parent, Vec3 at, std::vector<engine::Template> objs, float sMin,
               float sMax, float spread) {
    GameObject* slot = piece(parent, "spawner", at);
    auto* spawner = slot->addComponent<Velmora_ThemeSpawner>();
    spawner->objs = std::move(objs);
    auto& d = spawner->data;
    // The box is centred on the slot and spans x and z only: a spread of 0.2 allows -0.2 to 0.2 on
    // both axes.
    d.xMin = -spread, d.xMax = spread, d.zMin = -spread, d.zMax = spread;
    d.ryMin = 0, d.ryMax = 360;
    d.sMin = sMin, d.sMax = sMax;
}

}  // namespace scenes::scenery
