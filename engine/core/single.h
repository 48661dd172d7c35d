#pragma once
/// Single<T>: the one live instance of a component class, kept in the class's static field. It
/// holds a generation-checked Ref, so it reads as empty once the object is gone, even if nobody
/// cleared it. It reads like the plain pointer it replaces (`X::instance->f()`,
/// `if (X::instance)`, `X::instance == this`); the component registers itself with
/// `instance = this` and clears it with `instance = nullptr`. Main thread only.
#include "engine/core/object.h"

namespace engine {

template <typename T>
class Single {
public:
    constexpr Single() = default;
    Single(const Single&) = delete;  // the field is the one place the instance lives
    Single& operator=(const Single&) = delete;

    Single& operator=(T* object) {
        _ref = object;
        return *this;
    }

    T* get() const { return _ref.get(); }
    operator T*() const { return _ref.get(); }  // NOLINT: implicit, like the pointer it replaces
    operator Ref<T>() const { return _ref; }    // NOLINT: a holder may keep it as a Ref
    T* operator->() const { return _ref.get(); }
    T& operator*() const { return *_ref.get(); }

private:
    Ref<T> _ref;
};

}  // namespace engine
