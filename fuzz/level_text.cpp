// Any text as a level: built with the game's shape and coin templates, its bodies handed to the
// physics world and stepped once, then cleared for the next input. Seeded with the shipped
// levels (assets/Levels).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/core/level.h"
#include "scenes/game_templates.h"

namespace {

struct Bench {
    engine::Engine engine;
    Velmora_Level* level;
    Bench() {
        engine::Log::setEchoToStderr(false);  // a malformed row logs a line: thousands a second
        engine::GameObject* platform = engine.scene().createObject("platform");
        engine::GameObject* o = engine.scene().createObject("level", &platform->transform());
        level = o->addComponent<Velmora_Level>();
        level->shapes = scenes::shapeTemplates();
        level->coinTemplate = scenes::coinTemplate();
        level->sourceName = "fuzz";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)Velmora_Level::HasObjective(text);
    bench.level->GenerateLevelWithCSV(text);
    bench.level->enableLevel();
    engine::PhysicsWorld::instance().fixedStep(0.02f);
    engine::Transform& t = bench.level->transform();
    while (t.childCount() > 0) bench.engine.scene().destroyImmediate(&t.child(0)->gameObject());
    return 0;
}
