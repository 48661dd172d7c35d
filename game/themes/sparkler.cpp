/*
 * Shows bursts of pooled sparkles around this object. The pool is built from the scene's template
 * at start; each burst takes drops from it, places them, plays their effect and leaves a delayed
 * call with the moves component to hand each one back.
 */
#include "game/themes/sparkler.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "game/hole/drop.h"
#include "game/hole/pool.h"
#include "game/hole/pool_extentions.h"
#include "game/motion/moves.h"

// Defined here, where Velmora_Pool is a complete type, because the unique_ptr member needs that to
// delete it.
Velmora_Sparkler::Velmora_Sparkler() = default;
Velmora_Sparkler::~Velmora_Sparkler() = default;

void Velmora_Sparkler::start() {
    velmoraPool = std::make_unique<Velmora_Pool>(sparkleTemplate);
    velmoraPool->max = PoolSize;
}

int Velmora_Sparkler::sparkle() {
    // Before start has run there is no pool, and a burst counts as zero sparkles.
    if (!velmoraPool) return 0;
    using engine::Random;
    const int n = Random::range(1, 4);
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        Velmora_Drop* drop = velmoraPool->get();
        if (!drop) break;
        engine::GameObject& spark = drop->gameObject();
        // Parent, scale and position are set on every use, since a pooled sparkle may come back
        // with those of its last burst.
        spark.transform().setParent(&transform(), false);
        spark.transform().setLocalScale(engine::Vec3(0.1f));
        spark.transform().setLocalPosition(
            {Random::range(-range, range), 0, Random::range(-range, range)});
        if (spark.transform().childCount() > 0)
            if (auto* p =
                    spark.transform().child(0)->gameObject().getComponent<engine::ParticleSystem>())
                p->play();
        ++shown;
        // The delayed call holds a Ref and tests it, because the sparkle may be destroyed before
        // the delay ends.
        engine::Ref<engine::GameObject> back = &spark;
        if (Velmora_Moves::instance)
            Velmora_Moves::instance->executeWithDelay(
                [back] {
                    if (back) Velmora_PoolExtentions::returnPool(back.get());
                },
                SparkleTime);
        else
            engine::Log::warning("sparkler: no moves component; a sparkle stays out");
    }
    return shown;
}
