#include "game/hole/pool.h"

#include "engine/core/log.h"
#include "game/hole/drop.h"
#include "game/hole/pool_controller.h"

Velmora_Pool::Velmora_Pool(engine::Template t) : objectTemplate(std::move(t)) {}

Velmora_Pool::~Velmora_Pool() {
    // A drop handed out now may be returned after its pool is gone; it must not reach back.
    for (const auto& d : _created)
        if (Velmora_Drop* drop = d.get(); drop && drop->velmoraPool == this) drop->setPool(nullptr);
}

Velmora_Drop* Velmora_Pool::get() {
    // Objects the scene destroyed behind the pool's back are dropped from the stack.
    while (!objects.empty() && !objects.back()) objects.pop_back();
    if (objects.empty()) {
        if (count >= max) return nullptr;
        if (!Velmora_PoolController::instance) {
            engine::Log::error(
                "Velmora_Pool: no Velmora_PoolController in the scene; no pooled object");
            return nullptr;
        }
        ++count;
        Velmora_Drop* drop = Velmora_PoolController::instance->getNew(objectTemplate);
        drop->setPool(this);
        _created.push_back(drop);
        // Room for every object this pool may make, so that returning one never allocates.
        if (objects.capacity() < static_cast<std::size_t>(max))
            objects.reserve(static_cast<std::size_t>(max));
        objects.push_back(drop);
    }
    Velmora_Drop* drop = objects.back().get();
    objects.pop_back();
    drop->_idle = false;
    return drop;
}

void Velmora_Pool::push(Velmora_Drop* drop) {
    objects.push_back(drop);
}
