// City: buildings, towers and cars beside the chain, and balloons beside each platform.
#include <array>

#include "engine/core/random.h"
#include "engine/render/mesh.h"
#include "game/themes/theme_spawner.h"
#include "scenes/scenery/scenery_parts.h"

namespace scenes::scenery {

namespace {

// Indexed with k % 5 in cityBackground, so the divisor and the number of colours must change
// together.
constexpr std::array<Color, 5> facades{Color{0.55f, 0.68f, 0.88f}, Color{0.85f, 0.74f, 0.6f},
                                       Color{0.95f, 0.72f, 0.45f}, Color{0.62f, 0.72f, 0.85f},
                                       Color{0.62f, 0.58f, 0.75f}};

engine::Template car() {
    // The template is made once, on the first call, but the paint is drawn inside the builder, so
    // the colour is picked when a car is built, not when car() is called.
    static const engine::Template t("car", [](GameObject& root) {
        const std::array<Color, 4> paints{Color{1, 0.82f, 0.1f}, Color{0.9f, 0.2f, 0.25f},
                                          Color{0.2f, 0.5f, 0.95f}, Color{0.55f, 0.8f, 0.75f}};
        // The index relies on range leaving out its upper bound; the bound must equal the number
        // of paints.
        const Color body = paints[std::size_t(engine::Random::range(0, 4))];
        part(root, Mesh::cube(), body, {0, 0.12f, 0}, {0.36f, 0.14f, 0.8f});
        part(root, Mesh::cube(), body * 0.92f, {0, 0.24f, -0.04f}, {0.32f, 0.12f, 0.42f});
        // Slightly wider than the cabin (0.33 against 0.32) but shorter (0.38 against 0.42), so
        // the glass shows on the sides and not at the ends.
        part(root, Mesh::cube(), {0.3f, 0.45f, 0.6f}, {0, 0.245f, -0.04f}, {0.33f, 0.09f, 0.38f});
        for (float x : {-0.18f, 0.18f})
            for (float z : {-0.25f, 0.25f})
                part(root, Mesh::cylinder(), {0.12f, 0.12f, 0.14f}, {x, 0.06f, z},
                     {0.12f, 0.06f, 0.12f}, {0, 0, 90});
    });
    return t;
}

// Stands on at, with size.y as the height of the walls alone; roof, mast and chimney come on top.
// The parent must sit at x 0, because the sign of at.x tells which wall faces the chain.
void building(GameObject& parent, Vec3 at, Vec3 size, Color c, bool tower) {
    GameObject* b = piece(parent, "building", at);
    part(*b, Mesh::cube(), c, {0, size.y / 2, 0}, size);
    // Window bands on the faces the camera sees (top and the side facing the chain).
    const int floors = int(size.y / 0.45f);
    // Half the band's 0.02 thickness is added, so its back lies flush with the wall and its front
    // stands clear of it.
    const float face = at.x < 0 ? size.x / 2 + 0.01f : -size.x / 2 - 0.01f;
    // Starting at 1 keeps a band off the ground. A height of 3.2 gives 7 floors and so six bands,
    // from 0.45 up to 2.7.
    for (int f = 1; f < floors; ++f)
        part(*b, Mesh::cube(), {0.35f, 0.5f, 0.7f}, {face, 0.45f * float(f), 0},
             {0.02f, 0.18f, size.z * 0.8f});
    part(*b, Mesh::cube(), c * 0.85f, {0, size.y + 0.05f, 0}, {size.x * 0.9f, 0.1f, size.z * 0.9f});
    if (tower) {
        part(*b, Mesh::cylinder(), {0.66f, 0.68f, 0.76f}, {0, size.y + 0.5f, 0},
             {0.08f, 1.0f, 0.08f});
        part(*b, Mesh::sphere(), {1, 0.3f, 0.3f}, {0, size.y + 1.05f, 0}, Vec3(0.14f), Vec3(0),
             false);
    } else {
        part(*b, Mesh::cylinder(), {0.55f, 0.45f, 0.4f}, {size.x * 0.2f, size.y + 0.3f, 0},
             {0.3f, 0.4f, 0.3f});
    }
}

}  // namespace

void cityBackground(GameObject& v) {
    // Streets on both sides of the chain, with lane marks and cars.
    for (float side : {-1.0f, 1.0f}) {
        // Raised 0.01 above GroundY, with the lane marks at 0.02, so that these flat layers don't
        // share a depth and flicker.
        part(v, Mesh::plane(), {0.25f, 0.27f, 0.32f}, {side * 1.1f, GroundY + 0.01f, 3},
             {1.3f, 1, Flight}, Vec3(0), false);
        for (int i = 0; i < 7; ++i)
            part(v, Mesh::plane(), {0.95f, 0.8f, 0.3f},
                 {side * 1.1f, GroundY + 0.02f, -3.5f + 2.0f * float(i)}, {0.06f, 1, 0.8f}, Vec3(0),
                 false);
        for (int i = 0; i < 3; ++i) {
            // Cars alternate between the lanes at 0.8 and 1.4 from the centre. Adding side to z
            // staggers the two streets: 0, 4 and 8 on the +x side, -2, 2 and 6 on the other.
            GameObject* slot = piece(v, "car slot",
                                     {side * (1.1f + 0.3f * float(i % 2 ? 1 : -1)), GroundY + 0.02f,
                                      -1.0f + 4.0f * float(i) + side});
            auto* spawner = slot->addComponent<Velmora_ThemeSpawner>();
            spawner->objs = {car()};
            // Equal minimum and maximum leave no spread, so cars keep to their lane's direction,
            // opposite on the two streets.
            spawner->data.ryMin = spawner->data.ryMax = side > 0 ? 0.0f : 180.0f;
            spawner->data.sMin = spawner->data.sMax =
                1.0f / Velmora_ThemeSpawner::ScaleFactor * 1.6f;
        }
    }
    // Blocks of buildings beyond the streets; towers stand further out.
    int k = 0;
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i) {
            // Stepping by 7 modulo 5 visits all five heights without a random draw: 0.9, 1.8, 2.7,
            // 1.35, 2.25 on the -x side. The 3 shifts the order on the other side, so facing
            // buildings differ in height.
            const float h = 0.9f + float((i * 7 + (side > 0 ? 3 : 0)) % 5) * 0.45f;
            const Vec3 size{1.1f, h, 2.2f};
            building(v, {side * 2.6f, GroundY, -2.5f + 3.0f * float(i)}, size,
                     facades[std::size_t(k % 5)], false);
            // Runs on across both sides, so facing buildings share a colour: k is 0 and 5 for the
            // first pair.
            ++k;
        }
    variants(v, "towers", 3, [](GameObject& g, int k2) {
        const float side = k2 == 1 ? 1.0f : -1.0f;
        building(g, {side * 3.6f, GroundY, 8.0f}, {1.6f, 3.6f, 1.6f}, {0.45f, 0.6f, 0.82f}, true);
        building(g, {-side * 3.4f, GroundY, 11.0f}, {1.5f, 3.2f, 1.5f}, {0.62f, 0.68f, 0.82f},
                 true);
    });
    // Little trees along the kerbs.
    for (int i = 0; i < 6; ++i)
        for (float side : {-1.0f, 1.0f}) {
            // At 1.85 the trunks stand between the street's edge at 1.75 and the building fronts
            // at 2.05.
            GameObject* tree = piece(v, "tree", {side * 1.85f, GroundY, -2.0f + 2.4f * float(i)});
            part(*tree, Mesh::cylinder(), {0.5f, 0.35f, 0.22f}, {0, 0.2f, 0}, {0.06f, 0.4f, 0.06f});
            part(*tree, Mesh::sphere(), {0.35f, 0.7f, 0.38f}, {0, 0.5f, 0}, Vec3(0.42f));
        }
}

void cityProp(GameObject& v, Vec3 at) {
    spawnSlot(v, at, {balloon()}, 0.16f, 0.2f, 0.2f);
}

}  // namespace scenes::scenery
