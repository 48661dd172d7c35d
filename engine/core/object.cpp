/*
 * Gives objects numbered slots in a shared table, so that a handle of slot and generation can be
 * checked after its object is gone. Freed slots are reused, last freed first.
 */
#include "engine/core/object.h"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is the null handle
    std::vector<std::uint32_t> free;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    auto& r = registry();
    if (!r.free.empty()) {
        _slot = r.free.back();
        r.free.pop_back();
    } else {
        _slot = static_cast<std::uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    r.slots[_slot].object = this;
    _generation = r.slots[_slot].generation;
}

Object::~Object() {
    auto& r = registry();
    r.slots[_slot].object = nullptr;
    // If slot 3 at generation 1 is freed, its next object gets generation 2, and an old handle (3,
    // 1) resolves to null.
    ++r.slots[_slot].generation;
    r.free.push_back(_slot);
}

Object* Object::resolve(std::uint32_t slot, std::uint32_t generation) {
    const auto& r = registry();
    if (slot >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace engine
