// While the hole crosses a road, its opening must read as a hole: nothing solid may stand in
// the shaft's column just under the deck, and what lies below it is dark, never the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/core/platform.h"
#include "game/game_fixture.h"
#include "game/hole/player_controller.h"
#include "scenes/game_assets.h"

namespace {

using G = scenes::GameGeometry;

TEST(RoadOpeningTest, TheHolesColumnUnderTheRoadIsOpenAndFloorsOutDark) {
    gametest::GameContext game;
    game.writeLevel("a", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game.writeLevel("b", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game.play("a,b");
    game.engine.frame();
    const engine::Material* dark = scenes::gameAssets().holeInside.get();
    int roads = 0;
    std::set<engine::GameObject*> roadObjects;
    for (engine::MeshRenderer* r :
         game.engine.scene().findObjectsOfType<engine::MeshRenderer>(true))
        if (engine::Transform* p = r->gameObject().transform().parent();
            p && p->gameObject().name == "road")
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

// The whole way the hole slides after a clear, from the cleared platform's far edge to the next
// platform's start spot: nothing solid under the deck in its column (the lid under the next
// platform's edge and its closing blocks showed there as a light half of the hole), and no gate
// post (nor the gate) inside the hole's rim where it may stop at the far edge.
TEST(RoadOpeningTest, TheHolesWayToTheNextPlatformIsClearAndItsFarStopMissesTheGatePosts) {
    gametest::GameContext game;
    for (const char* name : {"a", "b", "c"}) game.writeLevel(name, "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game.play("a,b,c");
    game.engine.frame();
    std::vector<Velmora_Platform*> platforms;
    for (Velmora_Platform* p : game.engine.scene().findObjectsOfType<Velmora_Platform>(true))
        platforms.push_back(p);
    std::sort(platforms.begin(), platforms.end(),
              [](auto* a, auto* b) { return a->center->position().z < b->center->position().z; });
    ASSERT_EQ(platforms.size(), 3u);
    const engine::Transform* hole = Velmora_PlayerController::Instance->hole;
    const float r = G::holeRadius, d = G::platformDepth;
    for (std::size_t i = 0; i + 1 < platforms.size(); ++i) {
        SCOPED_TRACE(i);
        const float from = platforms[i]->top->position().z;
        const float to = platforms[i + 1]->bot->position().z + 0.84f + r;
        std::set<std::string> inTheWay;
        for (engine::MeshRenderer* m :
             game.engine.scene().findObjectsOfType<engine::MeshRenderer>(false)) {
            const engine::GameObject& o = m->gameObject();
            bool ofTheHole = false;
            for (const engine::Transform* t = &o.transform(); t; t = t->parent())
                ofTheHole = ofTheHole || t == hole;
            if (ofTheHole || o.name == "deck" || o.name == "surface" ||
                m->material.get() == scenes::gameAssets().holeInside.get())
                continue;
            const engine::Vec3 c = o.transform().position(), h = 0.5f * o.transform().lossyScale();
            const bool inColumn = c.x - h.x < r && c.x + h.x > -r && c.z - h.z < to &&
                                  c.z + h.z > from && c.y + h.y > -d + 0.03f && c.y - h.y < -0.003f;
            if (inColumn) inTheWay.insert(o.name);
        }
        EXPECT_TRUE(inTheWay.empty()) << "under the opening: " << testing::PrintToString(inTheWay);

        // Stopped at the far limit, the rim reaches the marker: the posts stand beyond it.
        platforms[i]->calculateLimits(r);  // as the hole control does for the platform in play
        const float farStop = platforms[i]->center->position().z + platforms[i]->verticalLimit;
        for (const char* post : {"door/post left", "door/post right", "gate/bar"}) {
            const engine::Transform* t = platforms[i]->gameObject().transform().find(post);
            ASSERT_NE(t, nullptr) << post;
            const float nearFace = t->position().z - 0.5f * t->lossyScale().z;
            EXPECT_GE(nearFace + 1e-4f, farStop + r) << post << " inside the hole's rim";
        }
    }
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
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) &&
                    px[(std::size_t(y) * w + x) * 4 + 3] < 255)
                    ++clear;
        EXPECT_EQ(clear, 0) << m->name;
    }
}

}  // namespace
