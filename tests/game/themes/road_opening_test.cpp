// While the hole crosses a road, its opening must read as a hole: nothing solid may stand in
// the shaft's column just under the deck, and what lies below it is dark, never the sky.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "scenes/game_assets.h"
#include "tests/game/core/game_context.h"

namespace {

using G = scenes::GameGeometry;

TEST(RoadOpeningTest, TheHolesColumnUnderTheRoadIsOpenAndFloorsOutDark) {
    coretest::GameContext game;
    game.writeLevel("a", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game.writeLevel("b", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game.play("a,b");
    game.engine.frame();
    const engine::Material* dark = scenes::gameAssets().holeInside.get();
    int roads = 0;
    std::set<engine::GameObject*> roadObjects;
    for (engine::MeshRenderer* r : game.engine.scene().findObjectsOfType<engine::MeshRenderer>(true))
        if (engine::Transform* p = r->gameObject().transform().parent(); p && p->gameObject().name == "road")
            roadObjects.insert(&p->gameObject());
    for (engine::GameObject* road : roadObjects) {
        ++roads;
        std::set<std::string> blocking;
        bool darkFloor = false;
        for (engine::MeshRenderer* r : road->getComponentsInChildren<engine::MeshRenderer>(true)) {
            const engine::Transform& t = r->gameObject().transform();
            if (&t == &road->transform() || r->gameObject().name == "deck") continue;
            const engine::Vec3 c = t.localPosition(), s = t.localScale();
            const float left = c.x - s.x / 2, right = c.x + s.x / 2, top = c.y + s.y / 2;
            const bool inColumn = left < G::holeRadius && right > -G::holeRadius;
            if (!inColumn) continue;
            if (r->material.get() == dark && top <= -G::platformDepth + 0.05f)
                darkFloor = true;  // the shaft's dark goes on below it
            else if (top > -G::platformDepth + 0.05f && c.y < 0)
                blocking.insert(r->gameObject().name);
        }
        EXPECT_TRUE(blocking.empty()) << "fills the opening: " << testing::PrintToString(blocking);
        EXPECT_TRUE(darkFloor) << "no dark floor under the opening: the sky would show";
    }
    EXPECT_GT(roads, 0);
}

TEST(RoadOpeningTest, TheDecksClampedBorderIsSolidSoNoStreakRunsBesideTheHole) {
    // The road's opening reaches its texture's edge; a clear border texel, stretched by the
    // clamp, showed as a dark bar beside the hole as it crossed.
    for (const auto* m : {scenes::gameAssets().road.get(), scenes::gameAssets().platform.get()}) {
        ASSERT_TRUE(m && m->mainTexture);
        const engine::Texture& t = *m->mainTexture;
        const auto& px = t.pixels();
        const int w = t.width(), h = t.height();
        int clear = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && px[(std::size_t(y) * w + x) * 4 + 3] < 255)
                    ++clear;
        EXPECT_EQ(clear, 0) << m->name;
    }
}

}  // namespace
