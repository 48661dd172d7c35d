// The default scenery: clouds drifting below the chain, islands, and islets and balloons beside
// each platform.
#include <array>

#include "engine/core/random.h"
#include "engine/render/mesh.h"
#include "game/themes/randomizer.h"
#include "game/themes/rotate.h"
#include "scenes/scenery/scenery_parts.h"

namespace scenes::scenery {

namespace {

// Three overlapping puffs about 2 units wide before size is applied, drawn unlit so that their
// colour stays even.
void cloud(GameObject& parent, Vec3 at, float size) {
    GameObject* c = piece(parent, "cloud", at, Vec3(size));
    const Color cream{1, 0.85f, 0.65f};  // warm clouds: white is the objects' colour
    part(*c, Mesh::sphere(), cream, {-0.55f, 0, 0}, {0.9f, 0.55f, 0.8f}, Vec3(0), false);
    part(*c, Mesh::sphere(), cream, {0, 0.18f, 0}, {1.3f, 0.8f, 1.0f}, Vec3(0), false);
    part(*c, Mesh::sphere(), cream, {0.55f, 0, 0.05f}, {0.9f, 0.55f, 0.8f}, Vec3(0), false);
}

void island(GameObject& parent, Vec3 at, float size) {
    GameObject* i = piece(parent, "island", at, Vec3(size));
    part(*i, Mesh::cylinder(), {0.45f, 0.8f, 0.4f}, Vec3(0), {1, 0.16f, 1});
    // The earth is a little narrower than the grass disc and ends at 0.05, below the grass top at
    // 0.08, so it doesn't show through.
    part(*i, Mesh::sphere(), {0.78f, 0.58f, 0.38f}, {0, -0.2f, 0}, {0.98f, 0.5f, 0.98f});
    // Each offset plants one tree: the trunk starts at 0.05, inside the disc, and the crown
    // overlaps the trunk's upper end.
    for (const Vec3& t : {Vec3{0.15f, 0, 0.1f}, Vec3{-0.25f, 0, -0.15f}}) {
        part(*i, Mesh::cylinder(), {0.55f, 0.38f, 0.22f}, t + Vec3(0, 0.2f, 0),
             {0.07f, 0.3f, 0.07f});
        part(*i, Mesh::sphere(), {0.25f, 0.62f, 0.35f}, t + Vec3(0, 0.45f, 0),
             {0.32f, 0.36f, 0.32f});
    }
    part(*i, Mesh::sphere(), {1, 0.55f, 0.6f}, {-0.3f, 0.12f, 0.3f}, Vec3(0.14f));
}

// A template rather than a directly placed piece like island(), because spawnSlot chooses among
// templates.
engine::Template islet() {
    static const engine::Template t("islet", [](GameObject& root) {
        part(root, Mesh::cylinder(), {0.45f, 0.8f, 0.4f}, Vec3(0), {1, 0.14f, 1});
        part(root, Mesh::sphere(), {0.75f, 0.55f, 0.35f}, {0, -0.18f, 0}, {0.98f, 0.45f, 0.98f});
        part(root, Mesh::cylinder(), {0.55f, 0.38f, 0.22f}, {0.1f, 0.2f, 0}, {0.07f, 0.35f, 0.07f});
        part(root, Mesh::sphere(), {0.25f, 0.62f, 0.35f}, {0.1f, 0.48f, 0}, {0.34f, 0.38f, 0.34f});
        part(root, Mesh::sphere(), {1, 0.6f, 0.3f}, {-0.25f, 0.1f, 0.2f}, Vec3(0.14f));
    });
    return t;
}

}  // namespace

// The clouds vary through their randomizers, while the three islands take the same places in each
// piece built.
void defaultBackground(GameObject& v) {
    const Vec3 puffs[] = {{-3.6f, -2.2f, 6},   {3.8f, -2.0f, 9},    {-4.5f, -2.4f, 14},
                          {4.2f, -2.3f, 2.5f}, {0.5f, -2.6f, 18},   {-1.5f, -2.3f, 7.5f},
                          {1.7f, -2.6f, 5},    {1.4f, -1.8f, 10.5f}};
    // Each cloud drifts a little from its place and size from one piece to the next.
    for (const Vec3& p : puffs) {
        // The holder and its cloud both start at the origin, so the randomizer's values alone set
        // the place. An offset within the holder would be turned and scaled along with it.
        GameObject* holder = piece(v, "cloud place", Vec3(0));
        cloud(*holder, Vec3(0), 1);
        // The reference is needed: with a plain auto the assignment would fill a copy and leave
        // the component unchanged.
        auto& d = holder->addComponent<Velmora_Randomizer>()->data;
        // Values are matched by position, so they must follow the field order of the struct, in
        // pairs of low and high. The first cloud gets x from -4.0 to -3.2, y from -2.35 to -2.05
        // and z from 5.5 to 6.5.
        d = {p.x - 0.4f, p.x + 0.4f, p.y - 0.15f, p.y + 0.15f, p.z - 0.5f, p.z + 0.5f, 0,
             0,          -25,        25,          0,           0,          0.8f,       1.2f};
    }
    island(v, {-1.9f, -1.4f, 3.5f}, 0.9f);
    island(v, {2.0f, -1.7f, 8.0f}, 1.1f);
    island(v, {-1.4f, -2.0f, 11.0f}, 0.8f);
}

// Kept outside the unnamed namespace because cityProp calls it too.
engine::Template balloon() {
    static const engine::Template t("balloon", [](GameObject& root) {
        const std::array<Color, 3> tones{Color{1, 0.5f, 0.2f}, Color{0.45f, 0.75f, 1},
                                         Color{1, 0.85f, 0.3f}};
        // Drawn inside the builder, so the tone is chosen per build; the bound 3 must match the
        // size of tones.
        const Color c = tones[std::size_t(engine::Random::range(0, 3))];
        part(root, Mesh::sphere(), c, {0, 0.35f, 0}, {0.5f, 0.6f, 0.5f});
        part(root, Mesh::cube(), {0.6f, 0.45f, 0.3f}, {0, -0.05f, 0}, Vec3(0.12f));
        root.addComponent<Velmora_Rotate>();  // balloons turn and bob in the breeze
    });
    return t;
}

void defaultProp(GameObject& v, Vec3 at) {
    spawnSlot(v, at, {islet(), balloon()}, 0.18f, 0.24f, 0.2f);
}

}  // namespace scenes::scenery
