#pragma once
/// Shows one of its object's children, a different one from one game scene to the next: every
/// variant component moves a shared counter on by one when created, and each shows the child at
/// the counter modulo its child count when it starts. The counter starts at a random 2 to 4 and
/// survives scene loads.
#include "engine/core/component.h"

class Velmora_Variant : public engine::Component {
public:
    static inline int Offset = -1;
    static inline int index = 0;

    int count = 0;

    void enableNext();

protected:
    void awake() override;
    void start() override;
};
