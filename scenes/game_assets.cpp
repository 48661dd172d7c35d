/*
 * Makes the game's shared materials, textures and meshes at the first gameAssets() call and hands
 * out that same set afterwards. The holes in platform and road are not geometry: an ellipse is
 * left transparent in a texture and the Cutout render mode omits it, while a separate tube mesh
 * gives the wall below. Centre, radius and tiling come from GameGeometry, so the openings follow a
 * change made there.
 */
#include "scenes/game_assets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// A white texture with a transparent elliptic opening (radii in texture units) and a soft
// darker band round it, so the opening reads as a rim. The material's colour tints the rest.
std::shared_ptr<engine::Texture> cutoutTexture(int size, Vec2 centre, Vec2 radii, bool stripes) {
    // Four bytes a texel, so 1024 by 1024 takes 4 MiB; the cast makes the product a size_t instead
    // of an int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Vec2 uv((x + 0.5f) / size, (y + 0.5f) / size);
            // Dividing by the radii turns the ellipse into a unit circle, so r is 1 on the rim
            // whatever its shape. Neither radius may be 0.
            const Vec2 d = (uv - centre) / radii;
            const float r = std::sqrt(d.x * d.x + d.y * d.y);
            // Stripe and lip multiply into this. The lip's factor is 0.78 up to the rim, 0.89 at r
            // = 1.11 and 1 again from 1.22.
            float shade = 1.0f;
            // Makes 48 bands over the height, the even ones darker: uv.y 0.03 falls in band 1 and
            // stays white, 0.05 falls in band 2 and gets 0.93.
            if (stripes) shade = (int(std::floor(uv.y * 48)) % 2) ? 1.0f : 0.93f;  // road planks
            // The border stays plain and solid: the texture is clamped, and a border texel in
            // the opening (the road's sits at its edge) would stretch into a streak beside it.
            const bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            // Slightly darker lip just outside the opening.
            if (r < 1.22f && !border)
                shade *= 0.78f + 0.22f * std::clamp((r - 1.0f) / 0.22f, 0.0f, 1.0f);
            // Alpha climbs from 0 at r = 0.985 to 1 at 1.015 and is one half on the rim, a short
            // slope instead of a hard step.
            const float alpha = border ? 1.0f : std::clamp((r - 0.985f) / 0.03f, 0.0f, 1.0f);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            const auto v = static_cast<std::uint8_t>(std::lround(255 * shade));
            p[0] = p[1] = p[2] = v;
            p[3] = static_cast<std::uint8_t>(std::lround(255 * alpha));
        }
    }
    auto t = engine::Texture::create(size, size, std::move(px));
    t->wrapMode = engine::WrapMode::Clamp;
    t->filterMode = engine::FilterMode::Bilinear;
    return t;
}

// The inner wall of the hole: a tube seen from inside, open at the top.
std::shared_ptr<engine::Mesh> holeWallMesh(int segments) {
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;
    // One column more than there are segments: the last repeats the first position with u = 1, so
    // the texture does not run backwards over the seam.
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * float(i) / float(segments);
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        for (float y : {0.0f, -1.0f}) {
            pos.push_back(dir * 0.5f + Vec3(0, y, 0));
            nrm.push_back(-dir);  // faces inwards
            uv.emplace_back(float(i) / float(segments), -y);
        }
    }
    for (int i = 0; i < segments; ++i) {
        // In each column the top vertex has the even index and the bottom one the odd, so a and b
        // are this column, c and d the next. With 48 segments the last uses 94 to 97, the end of
        // the list, and needs no wrap.
        const auto a = std::uint32_t(2 * i), b = a + 1, c = a + 2, d = a + 3;
        idx.insert(idx.end(), {a, c, b, b, c, d});
    }
    return engine::Mesh::create(pos, nrm, uv, idx, "hole wall");
}

std::shared_ptr<engine::Material> material(Color c, const char* name, bool lit = true) {
    auto m = engine::Material::create(c, name);
    m->lit = lit;
    return m;
}

GameAssets makeAssets() {
    GameAssets a;
    const char* slotNames[7] = {"save", "kill", "dark", "light", "door", "water slot", "hole"};
    const Color defaults[7] = {{1, 0.11f, 0.49f}, {1, 1, 1},         {1, 0.76f, 0.0f},
                               {1, 0.95f, 0.06f}, {1, 0.11f, 0.49f}, {0.49f, 0.78f, 1},
                               {1, 0.76f, 0.0f}};
    // Names and colours are paired by position, so both arrays must keep the order of slots; index
    // 5 is the light blue "water slot".
    for (int i = 0; i < 7; ++i) a.slots[i] = material(defaults[i], slotNames[i]);
    a.water = material({0.49f, 0.78f, 1}, "water");
    a.defaultBG = material({0.49f, 0.78f, 1}, "default background", false);

    a.platform = material({1, 0.76f, 0}, "platform");
    a.platform->renderMode = engine::RenderMode::Cutout;
    // Tiling over size turns the hole's radius into texture units on each axis. A radius of 0.5 on
    // a width of 4 tiled twice would be 0.25. The ellipse this gives in the texture becomes round
    // on the surface.
    a.platform->mainTexture =
        cutoutTexture(1024, GameGeometry::platformCutout,
                      GameGeometry::holeRadius *
                          Vec2(GameGeometry::platformTiling.x / GameGeometry::platformWidth,
                               GameGeometry::platformTiling.y / GameGeometry::platformLength),
                      false);
    a.platform->setMainTextureScale(GameGeometry::platformTiling);

    // The road takes what the platform leaves of 14.174; its vertical radius is divided by this,
    // so it must stay above 0.
    const float roadLength = 14.174f - GameGeometry::platformLength;
    a.road = material({1, 0.76f, 0}, "road");
    a.road->renderMode = engine::RenderMode::Cutout;
    a.road->mainTexture = cutoutTexture(
        1024, GameGeometry::roadCutout,
        GameGeometry::holeRadius * Vec2(GameGeometry::roadTiling.x / GameGeometry::roadWidth,
                                        GameGeometry::roadTiling.y / roadLength),
        true);
    a.road->setMainTextureScale(GameGeometry::roadTiling);

    a.holeInside = material({0.06f, 0.07f, 0.12f}, "hole inside", false);
    // Both sides are drawn, so the winding of the triangles does not matter.
    a.holeInside->doubleSided = true;
    a.cloud = material({1, 1, 1}, "cloud", false);
    a.coinGold = material({1, 0.82f, 0.15f}, "coin");
    a.splash = material({1, 1, 1}, "splash", false);
    a.shadowless = material({1, 1, 1}, "plain");
    a.holeWall = holeWallMesh(48);
    // The 0.5 in both rings equals the radius in holeWallMesh; change them together.
    a.holeRim = engine::Mesh::ring(0.5f, 0.56f, 0.004f, 64);
    a.holeLip = engine::Mesh::ring(0.5f, 0.512f, 0.005f, 64);
    a.disc = engine::Mesh::cylinder(48);
    return a;
}

}  // namespace

GameAssets& gameAssets() {
    static GameAssets assets = makeAssets();
    return assets;
}

}  // namespace scenes
