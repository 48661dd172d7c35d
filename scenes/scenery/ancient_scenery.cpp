// Ancient: columns, arches and ruins on the sand; nothing stands beside the platforms.
#include "engine/render/mesh.h"
#include "scenes/scenery/scenery_parts.h"

namespace scenes::scenery {

namespace {

constexpr Color marble{0.9f, 0.8f, 0.6f};
constexpr Color stoneShade{0.8f, 0.7f, 0.55f};

void column(GameObject& parent, Vec3 at, float height, bool broken = false) {
    GameObject* c = piece(parent, "column", at);
    part(*c, Mesh::cube(), stoneShade, {0, 0.08f, 0}, {0.62f, 0.16f, 0.62f});
    part(*c, Mesh::cylinder(), marble, {0, 0.16f + height / 2, 0}, {0.42f, height, 0.42f});
    if (!broken)
        part(*c, Mesh::cube(), stoneShade, {0, 0.22f + height, 0}, {0.64f, 0.14f, 0.64f});
    else
        part(*c, Mesh::cube(), marble, {0.15f, 0.18f + height, 0}, {0.3f, 0.12f, 0.3f}, {0, 0, 25});
}

void arch(GameObject& parent, Vec3 at, float yaw) {
    // The columns and beams are children of this piece, so yaw turns them together about the point
    // midway between the columns.
    GameObject* a = piece(parent, "arch", at, Vec3(1), {0, yaw, 0});
    for (float x : {-0.8f, 0.8f}) column(*a, {x, 0, 0}, 2.0f);
    part(*a, Mesh::cube(), marble, {0, 2.55f, 0}, {2.3f, 0.35f, 0.7f});
    part(*a, Mesh::cube(), stoneShade, {0, 2.78f, 0}, {2.5f, 0.12f, 0.8f});
}

// Each layer rests on the one below: slabs from 0 to 0.2 and from 0.2 to 0.4, then a fallen shaft
// of radius 0.2 centred at 0.6 and a block that also starts at 0.4.
void ruins(GameObject& parent, Vec3 at) {
    GameObject* r = piece(parent, "ruins", at);
    part(*r, Mesh::cube(), stoneShade, {0, 0.1f, 0}, {2.2f, 0.2f, 1.4f});
    part(*r, Mesh::cube(), marble, {0.2f, 0.3f, 0.1f}, {1.6f, 0.2f, 1.0f});
    part(*r, Mesh::cylinder(), marble, {-0.4f, 0.6f, -0.2f}, {0.4f, 1.5f, 0.4f}, {90, 30, 0});
    part(*r, Mesh::cube(), marble, {0.7f, 0.55f, 0.4f}, {0.45f, 0.3f, 0.4f}, {0, 20, 0});
}

}  // namespace

void ancientBackground(GameObject& v) {
    variants(v, "temples", 3, [](GameObject& g, int k) {
        // Version 1 puts the temple on the +x side, the others on the -x side; the arch takes the
        // opposite side.
        const float side = k == 1 ? 1.0f : -1.0f;
        // A row of columns with a roof, seen from above beside the far end of the platform.
        GameObject* temple = piece(g, "temple", {side * 2.5f, GroundY, 6.0f}, Vec3(1), {0, 90, 0});
        // The 90 degree turn lays the 5.2 length along the chain, from z 3.4 to 8.6. Columns start
        // at 0.3, the top of this floor.
        part(*temple, Mesh::cube(), stoneShade, {0, 0.15f, 0}, {5.2f, 0.3f, 2.2f});
        for (int i = 0; i < 5; ++i) column(*temple, {-2.0f + 1.0f * float(i), 0.3f, -0.7f}, 2.2f);
        for (int i = 0; i < 5; ++i)
            column(*temple, {-2.0f + 1.0f * float(i), 0.3f, 0.7f}, k == 2 && i > 2 ? 1.0f : 2.2f,
                   k == 2 && i > 2);
        // In version 2 the last two columns of one row are broken at height 1.0, so a roof would
        // hang over nothing. Elsewhere the columns end at 2.79, just under the slab's lower face
        // at 2.8.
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
        part(*palm, Mesh::cylinder(), {0.6f, 0.42f, 0.25f}, {0, 0.9f, 0}, {0.16f, 1.8f, 0.16f},
             {0, 0, 6});
        // Flat blades centred on the trunk reach out both ways, so five of them make a full crown.
        for (int i = 0; i < 5; ++i)
            part(*palm, Mesh::sphere(), {0.3f, 0.65f, 0.3f}, {0.1f, 1.85f, 0}, {1.1f, 0.08f, 0.3f},
                 {0, 72.0f * float(i), -15});
    }
}

}  // namespace scenes::scenery
