#include "scenes/theme_scenery.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/core/game_config.h"
#include "game/motion/color_manager.h"
#include "game/themes/meteor.h"
#include "game/themes/randomizer.h"
#include "game/themes/sparkle.h"
#include "game/themes/sparkler.h"
#include "game/themes/theme_controller.h"
#include "game/themes/theme_spawner.h"
#include "game/themes/themed_object.h"
#include "game/themes/variant.h"

namespace scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Vec3;

// One flight of the chain: what a background piece covers along the forward axis, from a little
// behind its platform to the far end of the road that the camera sees ahead.
constexpr float Flight = 14.174f;
constexpr float GroundY = -2.95f;

// ---- Materials and meshes --------------------------------------------------------------------

Color operator*(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Scenery materials differ only in colour, so the renderer draws each mesh of them in one call.
std::shared_ptr<engine::Material> paint(Color c, bool lit = true) {
    static std::map<std::tuple<float, float, float, bool>, std::shared_ptr<engine::Material>> cache;
    auto& m = cache[{c.r, c.g, c.b, lit}];
    if (!m) {
        m = engine::Material::create(c, "scenery");
        m->lit = lit;
    }
    return m;
}

// A ring lying in the x-z plane, radius 0.5 to the tube's centre, for donuts and tyres.
std::shared_ptr<Mesh> makeTorus(float tube, int around, int across) {
    std::vector<Vec3> pos, nrm;
    std::vector<engine::Vec2> uv;
    std::vector<std::uint32_t> idx;
    for (int i = 0; i <= around; ++i) {
        const float a = 6.2831853f * float(i) / float(around);
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        for (int j = 0; j <= across; ++j) {
            const float b = 6.2831853f * float(j) / float(across);
            const Vec3 n = dir * std::cos(b) + Vec3(0, std::sin(b), 0);
            pos.push_back(dir * 0.5f + n * tube);
            nrm.push_back(n);
            uv.emplace_back(float(i) / float(around), float(j) / float(across));
        }
    }
    const auto row = std::uint32_t(across + 1);
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            const std::uint32_t a = std::uint32_t(i) * row + std::uint32_t(j), b = a + row;
            idx.insert(idx.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return Mesh::create(pos, nrm, uv, idx, "torus");
}

// Made once: every renderer of a mesh is one instanced draw, a mesh made per piece is a draw each.
struct Meshes {
    std::shared_ptr<Mesh> torus = makeTorus(0.18f, 18, 8);
    std::shared_ptr<Mesh> ring = Mesh::ring(0.62f, 1.0f, 0.02f, 48);
    std::shared_ptr<Mesh> planet = Mesh::sphere(24, 16);
};
const Meshes& meshes() {
    static const Meshes m;
    return m;
}

GameObject* piece(GameObject& parent, const char* name, Vec3 at, Vec3 size = Vec3(1),
                  Vec3 turn = Vec3(0)) {
    GameObject* o = parent.scene().createObject(name, &parent.transform());
    o->transform().setLocalPosition(at);
    o->transform().setLocalEulerAngles(turn);
    o->transform().setLocalScale(size);
    return o;
}

// A drawn part: no shadows either way, which keeps the scenery off the shadow pass.
GameObject* part(GameObject& parent, const std::shared_ptr<Mesh>& mesh, Color c, Vec3 at,
                 Vec3 size, Vec3 turn = Vec3(0), bool lit = true) {
    GameObject* o = piece(parent, "part", at, size, turn);
    auto* r = o->addComponent<engine::MeshRenderer>(mesh, paint(c, lit));
    r->castShadows = false;
    r->receiveShadows = false;
    return o;
}

GameObject* glint(GameObject& parent, Vec3 at, Color c) {
    GameObject* o = piece(parent, "glint", at);
    auto* p = o->addComponent<engine::ParticleSystem>();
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

// A variant component over a few alternative arrangements built by `build(holder, k)`.
template <typename Build>
void variants(GameObject& parent, const char* name, int count, Build build) {
    GameObject* holder = piece(parent, name, Vec3(0));
    for (int k = 0; k < count; ++k) build(*piece(*holder, "version", Vec3(0)), k);
    holder->addComponent<Velmora_Variant>();
}

// ---- Default: clouds drifting below the chain -------------------------------------------------

void cloud(GameObject& parent, Vec3 at, float size) {
    GameObject* c = piece(parent, "cloud", at, Vec3(size));
    const Color white{1, 1, 1};
    part(*c, Mesh::sphere(), white, {-0.55f, 0, 0}, {0.9f, 0.55f, 0.8f}, Vec3(0), false);
    part(*c, Mesh::sphere(), white, {0, 0.18f, 0}, {1.3f, 0.8f, 1.0f}, Vec3(0), false);
    part(*c, Mesh::sphere(), white, {0.55f, 0, 0.05f}, {0.9f, 0.55f, 0.8f}, Vec3(0), false);
}

void island(GameObject& parent, Vec3 at, float size) {
    GameObject* i = piece(parent, "island", at, Vec3(size));
    part(*i, Mesh::cylinder(), {0.45f, 0.8f, 0.4f}, Vec3(0), {1, 0.16f, 1});
    part(*i, Mesh::sphere(), {0.78f, 0.58f, 0.38f}, {0, -0.2f, 0}, {0.98f, 0.5f, 0.98f});
    for (const Vec3& t : {Vec3{0.15f, 0, 0.1f}, Vec3{-0.25f, 0, -0.15f}}) {
        part(*i, Mesh::cylinder(), {0.55f, 0.38f, 0.22f}, t + Vec3(0, 0.2f, 0), {0.07f, 0.3f, 0.07f});
        part(*i, Mesh::sphere(), {0.25f, 0.62f, 0.35f}, t + Vec3(0, 0.45f, 0), {0.32f, 0.36f, 0.32f});
    }
    part(*i, Mesh::sphere(), {1, 0.55f, 0.6f}, {-0.3f, 0.12f, 0.3f}, Vec3(0.14f));
}

void defaultBackground(GameObject& v) {
    const Vec3 puffs[] = {{-3.6f, -2.2f, 6}, {3.8f, -2.0f, 9}, {-4.5f, -2.4f, 14}, {4.2f, -2.3f, 2.5f},
                          {0.5f, -2.6f, 18}, {-1.5f, -2.3f, 7.5f}, {1.7f, -2.6f, 5}, {1.4f, -1.8f, 10.5f}};
    // Each cloud drifts a little from its place and size from one piece to the next.
    for (const Vec3& p : puffs) {
        GameObject* holder = piece(v, "cloud place", Vec3(0));
        cloud(*holder, Vec3(0), 1);
        auto& d = holder->addComponent<Velmora_Randomizer>()->data;
        d = {p.x - 0.4f, p.x + 0.4f, p.y - 0.15f, p.y + 0.15f, p.z - 0.5f, p.z + 0.5f,
             0, 0, -25, 25, 0, 0, 0.8f, 1.2f};
    }
    island(v, {-1.9f, -1.4f, 3.5f}, 0.9f);
    island(v, {2.0f, -1.7f, 8.0f}, 1.1f);
    island(v, {-1.4f, -2.0f, 11.0f}, 0.8f);
}

// ---- Space: a dark sky of stars, planets and tumbling rocks -----------------------------------

void spaceBackground(GameObject& v) {
    // Stars far below, in a fixed scatter so that every piece of the row looks alike but not
    // the same.
    std::uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 70; ++i) {
        const Vec3 at{-6 + 12 * next(), -4 - 10 * next(), -2 + Flight * next()};
        const float s = 0.05f + 0.09f * next();
        const Color c = i % 5 == 0 ? Color{1, 0.85f, 0.6f} : Color{0.9f, 0.92f, 1};
        part(v, Mesh::cube(), c, at, Vec3(s), {45, 45 * next(), 0}, false);
    }
    variants(v, "planets", 3, [](GameObject& g, int k) {
        const float side = k == 1 ? 1.0f : -1.0f;
        GameObject* big = piece(g, "ringed planet", {side * (2.6f + 0.4f * float(k)), -9.5f, 12.0f}, Vec3(4.4f));
        const std::array<Color, 3> tones{Color{0.98f, 0.55f, 0.30f}, Color{0.45f, 0.75f, 0.95f},
                                         Color{0.85f, 0.45f, 0.85f}};
        part(*big, meshes().planet, tones[std::size_t(k)], Vec3(0), Vec3(1));
        part(*big, meshes().planet, tones[std::size_t(k)] * 0.8f,
             {0, 0.18f, 0}, {1.01f, 0.12f, 1.01f});
        part(*big, meshes().ring, {1, 0.85f, 0.6f}, Vec3(0), Vec3(0.95f), {18, 0, 12 * side});
        part(g, meshes().planet, {0.58f, 0.6f, 0.95f}, {-side * 2.4f, -6.0f, 9.0f}, Vec3(1.7f));
        part(g, meshes().planet, {0.5f, 0.52f, 0.85f}, {-side * 2.3f, -5.65f, 9.1f}, {1.72f, 0.2f, 1.72f});
        part(g, Mesh::sphere(), {0.85f, 0.85f, 0.9f}, {-side * 1.5f, -4.6f, 7.6f}, Vec3(0.45f));
        part(g, meshes().planet, {0.95f, 0.35f, 0.4f}, {side * 2.0f, -3.5f, 2.0f}, Vec3(1.1f));
    });
    const Vec3 rocks[] = {{-1.9f, -1.6f, 1}, {1.7f, -2.2f, 4.5f}, {-1.6f, -2.8f, 7.5f},
                          {1.5f, -1.2f, 9.5f}, {-2.2f, -3.6f, 4}, {2.2f, -1.8f, -1}};
    int i = 0;
    for (const Vec3& at : rocks) {
        GameObject* rock = piece(v, "meteor", at, Vec3(0.45f + 0.12f * float(i % 3)));
        const Color stone = i % 2 ? Color{0.52f, 0.46f, 0.56f} : Color{0.62f, 0.55f, 0.5f};
        part(*rock, Mesh::sphere(), stone, Vec3(0), {1.1f, 0.8f, 0.9f}, {10, 30, 0});
        part(*rock, Mesh::sphere(), stone * 0.8f, {0.35f, 0.2f, 0.1f}, Vec3(0.55f));
        part(*rock, Mesh::sphere(), stone * 0.9f, {-0.3f, -0.15f, 0.2f}, Vec3(0.5f));
        rock->addComponent<Velmora_Meteor>();
        ++i;
    }
    // Few glints: each one alive is a draw call of its own.
    for (const Vec3& at : {Vec3{-1.6f, -4, 5}, Vec3{1.8f, -3.5f, 7}, Vec3{0.9f, -7, 9}})
        glint(v, at, {1, 0.95f, 0.8f, 1});
}

// ---- Candy: lollipops, canes, donuts and gumdrops on a pink meadow ----------------------------

constexpr std::array<Color, 5> sweets{Color{1, 0.35f, 0.6f}, Color{0.45f, 0.8f, 1},
                                      Color{1, 0.86f, 0.3f}, Color{0.6f, 0.9f, 0.5f},
                                      Color{0.8f, 0.55f, 1}};

engine::Template lollipop() {
    static const engine::Template t("lollipop", [](GameObject& root) {
        part(root, Mesh::cylinder(), {1, 1, 1}, {0, 0.5f, 0}, {0.06f, 1.0f, 0.06f});
        const Color c = sweets[std::size_t(engine::Random::range(0, 5))];
        GameObject* head = piece(root, "candy", {0, 1.15f, 0}, Vec3(1), {-20, 0, 0});
        // A disc with a white swirl dot: two layers, not three, keep the overdraw down.
        part(*head, Mesh::cylinder(), c, Vec3(0), {0.62f, 0.08f, 0.62f}, {90, 0, 0});
        part(*head, Mesh::cylinder(), {1, 1, 1}, {0, 0, -0.01f}, {0.26f, 0.085f, 0.26f}, {90, 0, 0});
    });
    return t;
}

engine::Template cane() {
    static const engine::Template t("candy cane", [](GameObject& root) {
        for (int i = 0; i < 5; ++i)
            part(root, Mesh::cylinder(), i % 2 ? Color{1, 1, 1} : Color{0.95f, 0.2f, 0.3f},
                 {0, 0.128f + 0.256f * float(i), 0}, {0.12f, 0.256f, 0.12f});
        part(root, meshes().torus, {0.95f, 0.2f, 0.3f}, {0.13f, 1.3f, 0}, Vec3(0.3f), {90, 0, 0});
    });
    return t;
}

engine::Template donut() {
    static const engine::Template t("donut", [](GameObject& root) {
        part(root, meshes().torus, {0.85f, 0.6f, 0.35f}, {0, 0.1f, 0}, {0.7f, 0.9f, 0.7f});
        const Color icing = sweets[std::size_t(engine::Random::range(0, 5))];
        part(root, meshes().torus, icing, {0, 0.15f, 0}, {0.71f, 0.6f, 0.71f});
        for (int i = 0; i < 4; ++i) {
            const float a = 1.5708f * float(i) + 0.4f;
            part(root, Mesh::cube(), sweets[std::size_t((i + 2) % 5)],
                 {0.36f * std::cos(a), 0.22f, 0.36f * std::sin(a)}, {0.05f, 0.02f, 0.015f},
                 {0, 40.0f * float(i), 0});
        }
    });
    return t;
}

engine::Template gumdrop() {
    static const engine::Template t("gumdrop", [](GameObject& root) {
        const Color c = sweets[std::size_t(engine::Random::range(0, 5))];
        part(root, Mesh::sphere(), c, {0, 0.15f, 0}, {0.4f, 0.36f, 0.4f});
        part(root, Mesh::sphere(), c, {0, 0.3f, 0}, {0.24f, 0.22f, 0.24f});
    });
    return t;
}

engine::Template cupcake() {
    static const engine::Template t("cupcake", [](GameObject& root) {
        part(root, Mesh::cylinder(), {0.95f, 0.6f, 0.75f}, {0, 0.14f, 0}, {0.36f, 0.28f, 0.36f});
        part(root, Mesh::sphere(), {1, 0.97f, 0.93f}, {0, 0.34f, 0}, {0.42f, 0.3f, 0.42f});
        part(root, Mesh::sphere(), {0.95f, 0.15f, 0.25f}, {0, 0.5f, 0}, Vec3(0.1f));
    });
    return t;
}

// A spawner slot: one of the templates, placed in a box around `at`.
void spawnSlot(GameObject& parent, Vec3 at, std::vector<engine::Template> objs, float sMin,
               float sMax, float spread = 0.3f) {
    GameObject* slot = piece(parent, "spawner", at);
    auto* spawner = slot->addComponent<Velmora_ThemeSpawner>();
    spawner->objs = std::move(objs);
    auto& d = spawner->data;
    d.xMin = -spread, d.xMax = spread, d.zMin = -spread, d.zMax = spread;
    d.ryMin = 0, d.ryMax = 360;
    d.sMin = sMin, d.sMax = sMax;
}

// A wrapped sweet tumbling slowly in the air below the chain.
void floatingSweet(GameObject& parent, Vec3 at, Color c) {
    GameObject* sweet = piece(parent, "floating sweet", at, Vec3(0.5f));
    part(*sweet, Mesh::sphere(), c, Vec3(0), {0.8f, 0.55f, 0.55f});
    for (float x : {-0.5f, 0.5f})
        part(*sweet, Mesh::sphere(), c * 0.85f, {x, 0, 0}, {0.3f, 0.5f, 0.5f});
    sweet->addComponent<Velmora_Meteor>();
}

void candyBackground(GameObject& v) {
    floatingSweet(v, {-1.7f, -1.4f, 1.5f}, sweets[0]);
    floatingSweet(v, {1.8f, -1.6f, 5.5f}, sweets[1]);
    floatingSweet(v, {-1.3f, -1.1f, 8.5f}, sweets[4]);
    // Two rows of sweets along the chain, one each side, on the meadow.
    for (int i = 0; i < 5; ++i) {
        const float z = -2.0f + 2.8f * float(i);
        for (float side : {-1.0f, 1.0f}) {
            const float x = side * (1.5f + 0.45f * float((i + (side > 0)) % 3));
            // Beside the platform only low sweets, so that nothing rises over its edge; the tall
            // ones stand beyond its far end.
            if (z < 2.6f)
                spawnSlot(v, {x + side * 0.3f, GroundY, z}, {gumdrop(), cupcake(), donut()}, 0.5f, 0.7f);
            else
                spawnSlot(v, {x, GroundY, z}, {lollipop(), cane(), donut(), cupcake()}, 0.45f, 0.65f);
            if (i % 2 == 1)
                spawnSlot(v, {side * 1.0f, GroundY, z + 1.4f}, {gumdrop(), donut(), cupcake()},
                          0.4f, 0.6f, 0.15f);
        }
    }
}

// ---- Ancient: columns, arches and ruins on the sand -------------------------------------------

constexpr Color marble{0.97f, 0.93f, 0.84f};
constexpr Color stoneShade{0.86f, 0.78f, 0.64f};

void column(GameObject& parent, Vec3 at, float height, bool broken = false) {
    GameObject* c = piece(parent, "column", at);
    part(*c, Mesh::cube(), stoneShade, {0, 0.08f, 0}, {0.62f, 0.16f, 0.62f});
    part(*c, Mesh::cylinder(), marble, {0, 0.16f + height / 2, 0}, {0.42f, height, 0.42f});
    if (!broken) part(*c, Mesh::cube(), stoneShade, {0, 0.22f + height, 0}, {0.64f, 0.14f, 0.64f});
    else part(*c, Mesh::cube(), marble, {0.15f, 0.18f + height, 0}, {0.3f, 0.12f, 0.3f}, {0, 0, 25});
}

void arch(GameObject& parent, Vec3 at, float yaw) {
    GameObject* a = piece(parent, "arch", at, Vec3(1), {0, yaw, 0});
    for (float x : {-0.8f, 0.8f}) column(*a, {x, 0, 0}, 2.0f);
    part(*a, Mesh::cube(), marble, {0, 2.55f, 0}, {2.3f, 0.35f, 0.7f});
    part(*a, Mesh::cube(), stoneShade, {0, 2.78f, 0}, {2.5f, 0.12f, 0.8f});
}

void ruins(GameObject& parent, Vec3 at) {
    GameObject* r = piece(parent, "ruins", at);
    part(*r, Mesh::cube(), stoneShade, {0, 0.1f, 0}, {2.2f, 0.2f, 1.4f});
    part(*r, Mesh::cube(), marble, {0.2f, 0.3f, 0.1f}, {1.6f, 0.2f, 1.0f});
    part(*r, Mesh::cylinder(), marble, {-0.4f, 0.6f, -0.2f}, {0.4f, 1.5f, 0.4f}, {90, 30, 0});
    part(*r, Mesh::cube(), marble, {0.7f, 0.55f, 0.4f}, {0.45f, 0.3f, 0.4f}, {0, 20, 0});
}

void ancientBackground(GameObject& v) {
    variants(v, "temples", 3, [](GameObject& g, int k) {
        const float side = k == 1 ? 1.0f : -1.0f;
        // A row of columns with a roof, seen from above beside the far end of the platform.
        GameObject* temple = piece(g, "temple", {side * 2.5f, GroundY, 6.0f}, Vec3(1), {0, 90, 0});
        part(*temple, Mesh::cube(), stoneShade, {0, 0.15f, 0}, {5.2f, 0.3f, 2.2f});
        for (int i = 0; i < 5; ++i) column(*temple, {-2.0f + 1.0f * float(i), 0.3f, -0.7f}, 2.2f);
        for (int i = 0; i < 5; ++i)
            column(*temple, {-2.0f + 1.0f * float(i), 0.3f, 0.7f}, k == 2 && i > 2 ? 1.0f : 2.2f,
                   k == 2 && i > 2);
        if (k != 2) {
            part(*temple, Mesh::cube(), marble, {0, 2.95f, 0}, {5.0f, 0.3f, 2.0f});
            part(*temple, Mesh::pyramid(), stoneShade, {0, 3.35f, 0}, {5.0f, 0.5f, 2.0f});
        }
        arch(g, {-side * 1.7f, GroundY, 8.0f}, 0);
    });
    column(v, {1.9f, GroundY, -1.5f}, 2.4f);
    column(v, {-1.9f, GroundY, 0.5f}, 1.1f, true);
    column(v, {1.8f, GroundY, 2.2f}, 1.6f, true);
    column(v, {-1.2f, GroundY, 4.6f}, 2.0f);
    column(v, {1.1f, GroundY, 9.6f}, 1.3f, true);
    ruins(v, {-2.0f, GroundY, 3});
    ruins(v, {1.6f, GroundY, 10.5f});
    // A pyramid on the horizon of the sand, and a couple of palms.
    part(v, Mesh::pyramid(), {0.93f, 0.78f, 0.52f}, {-3.8f, GroundY + 2.0f, 11}, {4, 4, 4});
    for (const Vec3& at : {Vec3{-1.4f, GroundY, 7.0f}, Vec3{2.4f, GroundY, 4.0f}}) {
        GameObject* palm = piece(v, "palm", at);
        part(*palm, Mesh::cylinder(), {0.6f, 0.42f, 0.25f}, {0, 0.9f, 0}, {0.16f, 1.8f, 0.16f}, {0, 0, 6});
        for (int i = 0; i < 5; ++i)
            part(*palm, Mesh::sphere(), {0.3f, 0.65f, 0.3f}, {0.1f, 1.85f, 0},
                 {1.1f, 0.08f, 0.3f}, {0, 72.0f * float(i), -15});
    }
}

// ---- City: buildings, towers and cars beside the chain ----------------------------------------

constexpr std::array<Color, 5> facades{Color{0.55f, 0.68f, 0.88f}, Color{0.85f, 0.82f, 0.78f},
                                       Color{0.95f, 0.72f, 0.45f}, Color{0.7f, 0.78f, 0.86f},
                                       Color{0.62f, 0.58f, 0.75f}};

engine::Template car() {
    static const engine::Template t("car", [](GameObject& root) {
        const std::array<Color, 4> paints{Color{1, 0.82f, 0.1f}, Color{0.9f, 0.2f, 0.25f},
                                          Color{0.2f, 0.5f, 0.95f}, Color{0.95f, 0.95f, 0.95f}};
        const Color body = paints[std::size_t(engine::Random::range(0, 4))];
        part(root, Mesh::cube(), body, {0, 0.12f, 0}, {0.36f, 0.14f, 0.8f});
        part(root, Mesh::cube(), body * 0.92f, {0, 0.24f, -0.04f}, {0.32f, 0.12f, 0.42f});
        part(root, Mesh::cube(), {0.3f, 0.45f, 0.6f}, {0, 0.245f, -0.04f}, {0.33f, 0.09f, 0.38f});
        for (float x : {-0.18f, 0.18f})
            for (float z : {-0.25f, 0.25f})
                part(root, Mesh::cylinder(), {0.12f, 0.12f, 0.14f}, {x, 0.06f, z}, {0.12f, 0.06f, 0.12f},
                     {0, 0, 90});
    });
    return t;
}

void building(GameObject& parent, Vec3 at, Vec3 size, Color c, bool tower) {
    GameObject* b = piece(parent, "building", at);
    part(*b, Mesh::cube(), c, {0, size.y / 2, 0}, size);
    // Window bands on the faces the camera sees (top and the side facing the chain).
    const int floors = int(size.y / 0.45f);
    const float face = at.x < 0 ? size.x / 2 + 0.01f : -size.x / 2 - 0.01f;
    for (int f = 1; f < floors; ++f)
        part(*b, Mesh::cube(), {0.35f, 0.5f, 0.7f}, {face, 0.45f * float(f), 0},
             {0.02f, 0.18f, size.z * 0.8f});
    part(*b, Mesh::cube(), c * 0.85f, {0, size.y + 0.05f, 0}, {size.x * 0.9f, 0.1f, size.z * 0.9f});
    if (tower) {
        part(*b, Mesh::cylinder(), {0.85f, 0.85f, 0.9f}, {0, size.y + 0.5f, 0}, {0.08f, 1.0f, 0.08f});
        part(*b, Mesh::sphere(), {1, 0.3f, 0.3f}, {0, size.y + 1.05f, 0}, Vec3(0.14f), Vec3(0), false);
    } else {
        part(*b, Mesh::cylinder(), {0.55f, 0.45f, 0.4f}, {size.x * 0.2f, size.y + 0.3f, 0},
             {0.3f, 0.4f, 0.3f});
    }
}

void cityBackground(GameObject& v) {
    // Streets on both sides of the chain, with lane marks and cars.
    for (float side : {-1.0f, 1.0f}) {
        part(v, Mesh::plane(), {0.25f, 0.27f, 0.32f}, {side * 1.1f, GroundY + 0.01f, 3}, {1.3f, 1, Flight},
             Vec3(0), false);
        for (int i = 0; i < 7; ++i)
            part(v, Mesh::plane(), {0.92f, 0.92f, 0.82f}, {side * 1.1f, GroundY + 0.02f, -3.5f + 2.0f * float(i)},
                 {0.06f, 1, 0.8f}, Vec3(0), false);
        for (int i = 0; i < 3; ++i) {
            GameObject* slot = piece(v, "car slot", {side * (1.1f + 0.3f * float(i % 2 ? 1 : -1)), GroundY + 0.02f,
                                                     -1.0f + 4.0f * float(i) + side});
            auto* spawner = slot->addComponent<Velmora_ThemeSpawner>();
            spawner->objs = {car()};
            spawner->data.ryMin = spawner->data.ryMax = side > 0 ? 0.0f : 180.0f;
            spawner->data.sMin = spawner->data.sMax = 1.0f / Velmora_ThemeSpawner::ScaleFactor * 1.6f;
        }
    }
    // Blocks of buildings beyond the streets; towers stand further out.
    int k = 0;
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i) {
            const float h = 0.9f + float((i * 7 + (side > 0 ? 3 : 0)) % 5) * 0.45f;
            const Vec3 size{1.1f, h, 2.2f};
            building(v, {side * 2.6f, GroundY, -2.5f + 3.0f * float(i)}, size, facades[std::size_t(k % 5)],
                     false);
            ++k;
        }
    variants(v, "towers", 3, [](GameObject& g, int k2) {
        const float side = k2 == 1 ? 1.0f : -1.0f;
        building(g, {side * 3.6f, GroundY, 8.0f}, {1.6f, 3.6f, 1.6f}, {0.45f, 0.6f, 0.82f}, true);
        building(g, {-side * 3.4f, GroundY, 11.0f}, {1.5f, 3.2f, 1.5f}, {0.75f, 0.78f, 0.86f}, true);
    });
    // Little trees along the kerbs.
    for (int i = 0; i < 6; ++i)
        for (float side : {-1.0f, 1.0f}) {
            GameObject* tree = piece(v, "tree", {side * 1.85f, GroundY, -2.0f + 2.4f * float(i)});
            part(*tree, Mesh::cylinder(), {0.5f, 0.35f, 0.22f}, {0, 0.2f, 0}, {0.06f, 0.4f, 0.06f});
            part(*tree, Mesh::sphere(), {0.35f, 0.7f, 0.38f}, {0, 0.5f, 0}, Vec3(0.42f));
        }
}

using Builder = void (*)(GameObject&);
constexpr std::array<Builder, 5> backgrounds{defaultBackground, spaceBackground, candyBackground,
                                             ancientBackground, cityBackground};

// A themed object with one child per theme; only the shown theme's child is built active.
GameObject* themed(GameObject& parent, const char* name) {
    GameObject* o = piece(parent, name, Vec3(0));
    o->addComponent<Velmora_ThemedObject>();
    return o;
}

// ---- Beside each platform ---------------------------------------------------------------------

engine::Template islet() {
    static const engine::Template t("islet", [](GameObject& root) {
        part(root, Mesh::cylinder(), {0.45f, 0.8f, 0.4f}, Vec3(0), {1, 0.14f, 1});
        part(root, Mesh::sphere(), {0.75f, 0.55f, 0.35f}, {0, -0.18f, 0}, {0.98f, 0.45f, 0.98f});
        part(root, Mesh::cylinder(), {0.55f, 0.38f, 0.22f}, {0.1f, 0.2f, 0}, {0.07f, 0.35f, 0.07f});
        part(root, Mesh::sphere(), {0.25f, 0.62f, 0.35f}, {0.1f, 0.48f, 0}, {0.34f, 0.38f, 0.34f});
        part(root, Mesh::sphere(), {0.98f, 0.45f, 0.55f}, {-0.25f, 0.1f, 0.2f}, Vec3(0.14f));
    });
    return t;
}

engine::Template balloon() {
    static const engine::Template t("balloon", [](GameObject& root) {
        const std::array<Color, 3> tones{Color{1, 0.35f, 0.45f}, Color{0.45f, 0.75f, 1},
                                         Color{1, 0.85f, 0.3f}};
        const Color c = tones[std::size_t(engine::Random::range(0, 3))];
        part(root, Mesh::sphere(), c, {0, 0.35f, 0}, {0.5f, 0.6f, 0.5f});
        part(root, Mesh::cube(), {0.6f, 0.45f, 0.3f}, {0, -0.05f, 0}, Vec3(0.12f));
    });
    return t;
}

engine::Template satellite() {
    static const engine::Template t("satellite", [](GameObject& root) {
        part(root, Mesh::cylinder(), {0.85f, 0.85f, 0.9f}, Vec3(0), {0.22f, 0.32f, 0.22f});
        for (float x : {-0.38f, 0.38f})
            part(root, Mesh::cube(), {0.25f, 0.4f, 0.85f}, {x, 0, 0}, {0.46f, 0.02f, 0.2f});
        part(root, Mesh::sphere(), {0.9f, 0.9f, 0.9f}, {0, 0.2f, 0}, {0.16f, 0.12f, 0.16f});
    });
    return t;
}

void platformVariant(GameObject& v, int theme) {
    // Two slots each side, beside the platform and below its edge so that they never cover it.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i) {
            const Vec3 at{side * (1.95f + 0.35f * float(i)), -0.9f - 0.5f * float(i), -0.8f + 3.2f * float(i)};
            switch (theme) {
                case 0: spawnSlot(v, at, {islet(), balloon()}, 0.18f, 0.24f, 0.2f); break;
                case 1: spawnSlot(v, at, {satellite()}, 0.18f, 0.22f, 0.2f); break;
                case 2: spawnSlot(v, at + Vec3(0, 0.3f, 0), {gumdrop(), donut()}, 0.2f, 0.28f, 0.2f); break;
                case 3: break;
                case 4: spawnSlot(v, at, {balloon()}, 0.16f, 0.2f, 0.2f); break;
                default: break;
            }
        }
}

}  // namespace

int sceneryTheme() {
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Bonus) return 0;
    const Velmora_Theme t = Velmora_ThemeController::Instance ? Velmora_ThemeController::VelmoraTheme
                                                              : Velmora_ThemeController::GetTheme();
    return static_cast<int>(t);
}

const engine::Template& backgroundTemplate() {
    static const engine::Template t("background", [](GameObject& root) {
        root.addComponent<Velmora_ThemedObject>();
        const int shown = sceneryTheme();
        for (int i = 0; i < Velmora_ThemeController::ThemeCount; ++i) {
            GameObject* variant = piece(root, "theme", Vec3(0));
            backgrounds[std::size_t(i)](*variant);
            variant->setActive(i == shown);
        }
    });
    return t;
}

void buildPlatformScenery(GameObject& platformRoot) {
    GameObject* props = themed(platformRoot, "scenery");
    const int shown = sceneryTheme();
    for (int i = 0; i < Velmora_ThemeController::ThemeCount; ++i) {
        GameObject* variant = piece(*props, "theme", Vec3(0));
        platformVariant(*variant, i);
        variant->setActive(i == shown);
    }
}

ThemeScenery buildThemeScenery(engine::Scene& s) {
    ThemeScenery out;
    GameObject* themes = s.createObject("themes");
    auto* controller = themes->addComponent<Velmora_ThemeController>();
    const bool android = engine::Application::isAndroid();
    for (const char* name : {"androidBG", "iosBG"}) {
        GameObject* bg = s.instantiate(backgroundTemplate());
        bg->name = name;
        bg->setActive(false);
        (name[0] == 'a' ? controller->androidBG : controller->iosBG) = bg;
        if ((name[0] == 'a') == android) out.bg = bg;
    }

    // The ground under the chain: the sea of the default theme, nothing in space, a pink meadow,
    // sand, and asphalt.
    GameObject* ground = s.createObject("ground");
    ground->addComponent<Velmora_ThemedObject>();
    const std::array<Color, 5> grounds{Color{0, 0, 0}, Color{0, 0, 0}, Color{1, 0.78f, 0.88f},
                                       Color{0.94f, 0.83f, 0.62f}, Color{0.5f, 0.53f, 0.58f}};
    const int shown = sceneryTheme();
    for (int i = 0; i < Velmora_ThemeController::ThemeCount; ++i) {
        GameObject* variant = piece(*ground, "theme", Vec3(0));
        if (i == 0) out.sea = variant;
        if (i >= 2) {
            // Unlit: a flat plane looks the same either way, and lighting every pixel of the
            // screen costs a software-rendered phone its frame rate.
            part(*variant, Mesh::plane(), grounds[std::size_t(i)] * 0.93f, {0, GroundY, 140},
                 {60, 1, 400}, Vec3(0), false);
        }
        variant->setActive(i == shown);
    }

    GameObject* sparkler = s.createObject("sparkler");
    sparkler->transform().setLocalPosition({0, 0.3f, 0});
    out.sparkler = sparkler->addComponent<Velmora_Sparkler>();
    out.sparkler->range = 0.9f;
    out.sparkler->sparkleTemplate = engine::Template("sparkle", [](GameObject& root) {
        GameObject* fx = root.scene().createObject("fx", &root.transform());
        auto* p = fx->addComponent<engine::ParticleSystem>();
        p->burstCount = 6;
        p->startLifetime = {0.4f, 0.8f};
        p->startSpeed = {4, 9};
        p->startSize = {1.5f, 2.5f};
        p->startColors = {{1, 0.95f, 0.4f, 1}, {1, 1, 1, 1}, {1, 0.5f, 0.8f, 1}};
        p->endColor = {1, 1, 1, 0};
        p->endSize = 0.3f;
        p->look = engine::ParticleLook::Sparkle;
        p->additive = true;
        p->simulationSpace = engine::SimulationSpace::Local;
        p->maxParticles = 8;
    });
    return out;
}

Color sceneryCameraColor(Color defaultSky) {
    // As a theme change sets it: the dark sky in space, black elsewhere (the ground fills the view).
    switch (sceneryTheme()) {
        case 0: return defaultSky;
        case 1: return Velmora_ColorManager::Color(Velmora_ThemeController::SpaceSky);
        default: return Color(0, 0, 0, 1);
    }
}

}  // namespace scenes
