#include "game/themes/sparkle.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"

void Velmora_Sparkle::start() {
    startRoutine(shine());
}

engine::Routine Velmora_Sparkle::shine() {
    // Each round is what a fresh routine would do: the loop stands for starting the next one.
    for (;;) {
        co_await engine::seconds(engine::Random::range(0.0f, 5.0f));
        if (auto* particles = getComponent<engine::ParticleSystem>()) particles->play();
        co_await engine::seconds(engine::Random::range(10.0f, 20.0f));
    }
}
