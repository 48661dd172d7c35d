// Candy: lollipops, canes, donuts and gumdrops on a pink meadow, and sweets beside each platform.
#include <array>
#include <cmath>

#include "engine/core/random.h"
#include "engine/render/mesh.h"
#include "game/themes/meteor.h"
#include "scenes/scenery/scenery_parts.h"

namespace scenes::scenery {

namespace {

constexpr std::array<Color, 5> sweets{Color{1, 0.5f, 0.2f}, Color{0.45f, 0.8f, 1},
                                      Color{1, 0.86f, 0.3f}, Color{0.6f, 0.9f, 0.5f},
                                      Color{0.8f, 0.55f, 1}};
// Off the objects' white and pink: a mint in place of white, a true red in place of pink.
constexpr Color mint{0.62f, 0.86f, 0.72f};
constexpr Color caneRed{0.9f, 0.15f, 0.1f};

engine::Template lollipop() {
    static const engine::Template t("lollipop", [](GameObject& root) {
        part(root, Mesh::cylinder(), {0.88f, 0.78f, 0.58f}, {0, 0.5f, 0}, {0.06f, 1.0f, 0.06f});
        const Color c = sweets[std::size_t(engine::Random::range(0, 5))];
        GameObject* head = piece(root, "candy", {0, 1.15f, 0}, Vec3(1), {-20, 0, 0});
        // A disc with a mint swirl dot: two layers, not three, keep the overdraw down.
        part(*head, Mesh::cylinder(), c, Vec3(0), {0.62f, 0.08f, 0.62f}, {90, 0, 0});
        part(*head, Mesh::cylinder(), mint, {0, 0, -0.01f}, {0.26f, 0.085f, 0.26f}, {90, 0, 0});
    });
    return t;
}

engine::Template cane() {
    static const engine::Template t("candy cane", [](GameObject& root) {
        for (int i = 0; i < 5; ++i)
            part(root, Mesh::cylinder(), i % 2 ? mint : caneRed, {0, 0.128f + 0.256f * float(i), 0},
                 {0.12f, 0.256f, 0.12f});
        part(root, meshes().torus, caneRed, {0.13f, 1.3f, 0}, Vec3(0.3f), {90, 0, 0});
    });
    return t;
}

engine::Template donut() {
    static const engine::Template t("donut", [](GameObject& root) {
        part(root, meshes().torus, {0.85f, 0.6f, 0.35f}, {0, 0.1f, 0}, {0.7f, 0.9f, 0.7f});
        const Color icing = sweets[std::size_t(engine::Random::range(0, 5))];
        // The icing is the same ring, a touch wider, flatter and raised by 0.05, so it covers the
        // top while the dough shows below.
        part(root, meshes().torus, icing, {0, 0.15f, 0}, {0.71f, 0.6f, 0.71f});
        for (int i = 0; i < 4; ++i) {
            // Quarter turns starting at 0.4 radians place the four sprinkles evenly around the
            // ring.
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
        // The lower ball reaches 0.03 below the origin, so the gumdrop looks settled on the ground
        // instead of touching it at one point.
        part(root, Mesh::sphere(), c, {0, 0.15f, 0}, {0.4f, 0.36f, 0.4f});
        part(root, Mesh::sphere(), c, {0, 0.3f, 0}, {0.24f, 0.22f, 0.24f});
    });
    return t;
}

engine::Template cupcake() {
    static const engine::Template t("cupcake", [](GameObject& root) {
        part(root, Mesh::cylinder(), {0.95f, 0.6f, 0.75f}, {0, 0.14f, 0}, {0.36f, 0.28f, 0.36f});
        part(root, Mesh::sphere(), {0.55f, 0.33f, 0.22f}, {0, 0.34f, 0}, {0.42f, 0.3f, 0.42f});
        part(root, Mesh::sphere(), {0.95f, 0.15f, 0.25f}, {0, 0.5f, 0}, Vec3(0.1f));
    });
    return t;
}

// A wrapped sweet tumbling slowly in the air below the chain.
void floatingSweet(GameObject& parent, Vec3 at, Color c) {
    // The piece's scale of 0.5 halves the sizes and offsets of the body and both wrapper ends.
    GameObject* sweet = piece(parent, "floating sweet", at, Vec3(0.5f));
    part(*sweet, Mesh::sphere(), c, Vec3(0), {0.8f, 0.55f, 0.55f});
    for (float x : {-0.5f, 0.5f})
        part(*sweet, Mesh::sphere(), c * 0.85f, {x, 0, 0}, {0.3f, 0.5f, 0.5f});
    sweet->addComponent<Velmora_Meteor>();
}

}  // namespace

void candyBackground(GameObject& v) {
    floatingSweet(v, {-1.7f, -1.4f, 1.5f}, sweets[0]);
    floatingSweet(v, {1.8f, -1.6f, 5.5f}, sweets[1]);
    floatingSweet(v, {-1.3f, -1.1f, 8.5f}, sweets[4]);
    // Two rows of sweets along the chain, one each side, on the meadow.
    for (int i = 0; i < 5; ++i) {
        // Gives z of -2, 0.8, 3.6, 6.4 and 9.2, so only the first two pairs fall under the 2.6
        // limit for low sweets.
        const float z = -2.0f + 2.8f * float(i);
        for (float side : {-1.0f, 1.0f}) {
            // Adding 1 on the right shifts the three-step pattern, so the sides don't mirror each
            // other: for i = 0 the left slot is at 1.5 from the middle and the right one at 1.95.
            const float x = side * (1.5f + 0.45f * float((i + (side > 0)) % 3));
            // Beside the platform only low sweets, so that nothing rises over its edge; the tall
            // ones stand beyond its far end.
            if (z < 2.6f)
                spawnSlot(v, {x + side * 0.3f, GroundY, z}, {gumdrop(), cupcake(), donut()}, 0.5f,
                          0.7f);
            else
                spawnSlot(v, {x, GroundY, z}, {lollipop(), cane(), donut(), cupcake()}, 0.45f,
                          0.65f);
            // Odd i adds a slot of low sweets nearer the chain, halfway to the next pair: z = 2.2
            // and 7.8.
            if (i % 2 == 1)
                spawnSlot(v, {side * 1.0f, GroundY, z + 1.4f}, {gumdrop(), donut(), cupcake()},
                          0.4f, 0.6f, 0.15f);
        }
    }
}

void candyProp(GameObject& v, Vec3 at) {
    // Only the two lowest sweets are offered here. Both are modelled upwards from their base, and
    // the slot is lifted by 0.3.
    spawnSlot(v, at + Vec3(0, 0.3f, 0), {gumdrop(), donut()}, 0.2f, 0.28f, 0.2f);
}

}  // namespace scenes::scenery
