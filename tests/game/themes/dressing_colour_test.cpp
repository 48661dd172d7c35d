// The Save colour warns: in the Game scene only Save objects and the doors (which share the
// colour by the palette's rule) wear it; the platform's dressing takes another slot.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "game/common/object_color.h"
#include "game/core/brick.h"
#include "game/game_fixture.h"
#include "scenes/game_assets.h"

namespace {

// Starts at the object itself and climbs to the root, so the door and anything at any depth below
// it count.
bool underDoor(const engine::GameObject& o) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().name == "door") return true;
    return false;
}

TEST(DressingColourTest, OnlySaveObjectsAndDoorsWearTheSaveColour) {
    gametest::GameContext game;
    // The two levels hold a single S entry between them, which is why exactly one Save object is
    // expected below.
    game.writeLevel("a", "B,0.5@0.5@0.5,-2@0.25@4,0,0;S,0.5@0.5@0.5,2@0.25@4,0,1;");
    game.writeLevel("b", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game.play("a,b");
    game.engine.frame();
    const auto& slots = scenes::gameAssets().slots;
    // Materials are matched by pointer, not by colour value: the test asks which slot a renderer
    // uses, so another material that happened to have the same colour would not be counted.
    const std::set<const engine::Material*> warning = {
        slots[int(Velmora_ObjectColor::SaveColor)].get(),
        slots[int(Velmora_ObjectColor::DoorColor)].get()};
    int saves = 0, doors = 0;
    // A set names each offending kind of object once, however many copies the scene holds.
    std::set<std::string> wrong;
    for (engine::MeshRenderer* r : game.engine.scene().findObjectsOfType<engine::MeshRenderer>()) {
        if (!warning.contains(r->material.get())) continue;
        const engine::GameObject& o = r->gameObject();
        const auto* brick = o.getComponent<Velmora_Brick>();
        if (brick && brick->type == Velmora_ObjectType::Save)
            ++saves;
        else if (underDoor(o))
            ++doors;
        else
            wrong.insert(o.name);
    }
    EXPECT_TRUE(wrong.empty()) << "dressing in the Save colour: " << testing::PrintToString(wrong);
    EXPECT_EQ(saves, 1);
    // Without this, a scene whose doors had lost the colour or were never built would still pass.
    EXPECT_GT(doors, 0) << "the doors keep the colour";
}

}  // namespace
