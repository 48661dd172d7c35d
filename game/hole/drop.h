#pragma once
/// The component on every pooled object: knows its pool and parks the object when it is back.
#include "engine/core/component.h"

class Velmora_Pool;

class Velmora_Drop : public engine::Component {
public:
    /// The pool this object belongs to; null once the pool is gone.
    Velmora_Pool* velmoraPool = nullptr;

    void setPool(Velmora_Pool* p) { velmoraPool = p; }
    /// Unit scale, parked at (9999, 9999, 9999) with no parent, and back on its pool's stack.
    /// Returning an object that is already back only parks it again (never twice on the stack).
    void refresh();
    bool idle() const { return _idle; }

private:
    friend class Velmora_Pool;
    bool _idle = true;
};
