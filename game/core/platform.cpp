/*
 * Turns a platform's marker positions into movement limits and switches its joining parts between
 * the layouts for the start, the end or a lone place in a chain. Each layout hands its parts to
 * one helper, which skips unset ones, so a scene may leave parts out. Opening the gate runs a
 * scale animation beside a delayed switch-off, and startup settles which collectibles stay for the
 * game mode.
 */
#include "game/core/platform.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "game/motion/move.h"
#include "game/motion/moves.h"
#include "game/sound/sound.h"

namespace {

// The part tables of the chain's ends: on = active, off = inactive, gone = destroyed.
enum class Part { Keep, On, Off, Gone };

// The part comes in by reference so that destroying it also empties the platform's own field; a
// later layout call then finds null and returns.
void shape(engine::Scene& scene, engine::Ref<engine::GameObject>& part, Part how) {
    if (!part || how == Part::Keep) return;
    if (how == Part::Gone) {
        scene.destroy(part.get());
        part = nullptr;
        return;
    }
    part->setActive(how == Part::On);
}

}  // namespace

void Velmora_Platform::calculateLimits() {
    if (!right || !top || !center) return;
    horizontalLimit = right->position().x - center->position().x;
    verticalLimit = top->position().z - center->position().z;
}

// Shrinks both limits by the hole's radius, so that the rim and not just the centre stays on the
// platform: right at x 2, center at x 0 and a range of 0.5 give a horizontal limit of 1.5.
void Velmora_Platform::calculateLimits(float playerRange) {
    calculateLimits();
    horizontalLimit -= playerRange;
    verticalLimit -= playerRange;
}

void Velmora_Platform::setStart() {
    auto& s = scene();
    shape(s, kapak, Part::On);
    shape(s, frontBlock, Part::Off);
    shape(s, backBlock, Part::On);
    shape(s, road, Part::On);
    shape(s, backRoad, Part::Off);
}

void Velmora_Platform::setEnd() {
    auto& s = scene();
    shape(s, door, Part::Gone);
    shape(s, frontBlock, Part::On);
    shape(s, backBlock, Part::Off);
    shape(s, road, Part::Off);
    shape(s, backRoad, Part::Off);
}

void Velmora_Platform::setAlone() {
    auto& s = scene();
    shape(s, kapak, Part::On);
    shape(s, door, Part::Gone);
    shape(s, frontBlock, Part::On);
    shape(s, backBlock, Part::On);
    shape(s, road, Part::Off);
    shape(s, backRoad, Part::Off);
}

void Velmora_Platform::openGate() {
    if (!gate || !Velmora_Moves::instance) return;
    auto move = Velmora_Move::create(gate.get());
    move->obj.endScale = {1, 0, 1};
    move->animTime = 1;
    move->run();
    // The gate's sound carries on into the flight to the next platform.
    Velmora_Sound::Play(Velmora_SoundName::Gate);
    // The callback holds the gate and not this, so it needs no live platform. Its delay equals
    // animTime, which hides the gate as the flattening ends.
    engine::Ref<engine::GameObject> g = gate;
    Velmora_Moves::instance->executeWithDelay(
        [g] {
            if (g) g->setActive(false);
        },
        1.0f);
}

void Velmora_Platform::start() {
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Normal) {
        if (coins) scene().destroy(coins.get());
        coins = nullptr;
    } else {
        // Outside Normal mode balls is pointed at the coins, so code that reads balls works on the
        // coins there.
        if (balls) scene().destroy(balls.get());
        balls = coins;
    }
}
