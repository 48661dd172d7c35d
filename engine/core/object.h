#pragma once
/// Base of scene objects and components, and Ref<T>: a generation-checked weak handle that reads
/// as missing once its object is gone. Main thread only.
#include <cstdint>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t slot() const { return _slot; }
    std::uint32_t generation() const { return _generation; }

    /// The live object in a slot with the given generation, or null.
    static Object* resolve(std::uint32_t slot, std::uint32_t generation);

private:
    std::uint32_t _slot;
    std::uint32_t _generation;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit, like a pointer
        if (object) {
            _slot = object->slot();
            _generation = object->generation();
        }
    }
    template <typename U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        return _slot ? static_cast<T*>(Object::resolve(_slot, _generation)) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return _slot == o._slot && _generation == o._generation; }
    bool operator==(const T* p) const { return get() == p; }

private:
    std::uint32_t _slot = 0;  // zero means null
    std::uint32_t _generation = 0;
};

}  // namespace engine
