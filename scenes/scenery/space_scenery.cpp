// Space: a dark sky of stars, planets and tumbling rocks, and satellites beside each platform.
#include <array>
#include <cstdint>

#include "engine/render/mesh.h"
#include "game/themes/meteor.h"
#include "game/themes/rotate.h"
#include "scenes/scenery/scenery_parts.h"

namespace scenes::scenery {

void spaceBackground(GameObject& v) {
    // Stars far below, in a fixed scatter so that every piece of the row looks alike but not
    // the same.
    std::uint32_t seed = 7;
    // Yields a repeatable value from 0 up to but not including 1. Unsigned arithmetic makes the
    // overflow wrap, and the top 24 bits fit a float exactly. From seed 7 the first value is about
    // 0.239, which puts the first star at x -3.13.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 70; ++i) {
        // Braces guarantee that the three draws happen left to right; parentheses would leave the
        // order to the compiler. Each star takes five draws in all, so an extra one shifts every
        // later star.
        const Vec3 at{-6 + 12 * next(), -4 - 10 * next(), -2 + Flight * next()};
        const float s = 0.05f + 0.09f * next();
        const Color c = i % 5 == 0 ? Color{1, 0.85f, 0.6f} : Color{0.7f, 0.8f, 1};
        // Unlit, so the stars keep their full colour against the dark sky.
        part(v, Mesh::cube(), c, at, Vec3(s), {45, 45 * next(), 0}, false);
    }
    variants(v, "planets", 3, [](GameObject& g, int k) {
        const float side = k == 1 ? 1.0f : -1.0f;
        // The sideways offset grows with k: x is -2.6, 3.0 and -3.4 for the three versions. The
        // scale of 4.4 also applies to the band and ring beneath it.
        GameObject* big =
            piece(g, "ringed planet", {side * (2.6f + 0.4f * float(k)), -9.5f, 12.0f}, Vec3(4.4f));
        // Indexed by k, so there must be at least as many tones as versions.
        const std::array<Color, 3> tones{Color{0.98f, 0.55f, 0.30f}, Color{0.45f, 0.75f, 0.95f},
                                         Color{0.85f, 0.45f, 0.85f}};
        part(*big, meshes().planet, tones[std::size_t(k)], Vec3(0), Vec3(1));
        // A flattened copy just wider than the planet, 1.01 against 1, so it emerges as a darker
        // belt. The lesser planet's band does the same with 1.72 against 1.7.
        part(*big, meshes().planet, tones[std::size_t(k)] * 0.8f, {0, 0.18f, 0},
             {1.01f, 0.12f, 1.01f});
        part(*big, meshes().ring, {1, 0.85f, 0.6f}, Vec3(0), Vec3(0.95f), {18, 0, 12 * side});
        part(g, meshes().planet, {0.58f, 0.6f, 0.95f}, {-side * 2.4f, -6.0f, 9.0f}, Vec3(1.7f));
        part(g, meshes().planet, {0.5f, 0.52f, 0.85f}, {-side * 2.3f, -5.65f, 9.1f},
             {1.72f, 0.2f, 1.72f});
        part(g, Mesh::sphere(), {0.78f, 0.68f, 0.55f}, {-side * 1.5f, -4.6f, 7.6f}, Vec3(0.45f));
        part(g, meshes().planet, {0.9f, 0.3f, 0.2f}, {side * 2.0f, -3.5f, 2.0f}, Vec3(1.1f));
    });
    const Vec3 rocks[] = {{-1.9f, -1.6f, 1},   {1.7f, -2.2f, 4.5f}, {-1.6f, -2.8f, 7.5f},
                          {1.5f, -1.2f, 9.5f}, {-2.2f, -3.6f, 4},   {2.2f, -1.8f, -1}};
    int i = 0;
    for (const Vec3& at : rocks) {
        // Size repeats every three rocks and colour every two, so all six differ in the pair. The
        // sizes run 0.45, 0.57, 0.69.
        GameObject* rock = piece(v, "meteor", at, Vec3(0.45f + 0.12f * float(i % 3)));
        const Color stone = i % 2 ? Color{0.52f, 0.46f, 0.56f} : Color{0.62f, 0.55f, 0.5f};
        part(*rock, Mesh::sphere(), stone, Vec3(0), {1.1f, 0.8f, 0.9f}, {10, 30, 0});
        part(*rock, Mesh::sphere(), stone * 0.8f, {0.35f, 0.2f, 0.1f}, Vec3(0.55f));
        part(*rock, Mesh::sphere(), stone * 0.9f, {-0.3f, -0.15f, 0.2f}, Vec3(0.5f));
        rock->addComponent<Velmora_Meteor>();
        // Must come after both uses of i above, since the list loop keeps no index of its own.
        ++i;
    }
    // Few glints: each one alive is a draw call of its own.
    for (const Vec3& at : {Vec3{-1.6f, -4, 5}, Vec3{1.8f, -3.5f, 7}, Vec3{0.9f, -7, 9}})
        glint(v, at, {1, 0.95f, 0.8f, 1});
}

namespace {

// Built like the balloon, as one shared template, but without a random draw, so satellites share
// the same colours.
engine::Template satellite() {
    static const engine::Template t("satellite", [](GameObject& root) {
        part(root, Mesh::cylinder(), {0.66f, 0.68f, 0.76f}, Vec3(0), {0.22f, 0.32f, 0.22f});
        for (float x : {-0.38f, 0.38f})
            part(root, Mesh::cube(), {0.25f, 0.4f, 0.85f}, {x, 0, 0}, {0.46f, 0.02f, 0.2f});
        part(root, Mesh::sphere(), {0.95f, 0.75f, 0.3f}, {0, 0.2f, 0}, {0.16f, 0.12f, 0.16f});
        root.addComponent<Velmora_Rotate>();  // satellites turn and bob in orbit
    });
    return t;
}

}  // namespace

// With a single template in the list, only size and place are left to vary between slots.
void spaceProp(GameObject& v, Vec3 at) {
    spawnSlot(v, at, {satellite()}, 0.18f, 0.22f, 0.2f);
}

}  // namespace scenes::scenery
