#pragma once
/// The administration popup of the developer tools. `Admin` is the build's admin switch: while
/// it is on, the ad pacing component requests no advertisements at start-up.
#include "engine/core/component.h"

class Velmora_AdminMenu : public engine::Component {
public:
    static inline bool Admin = false;
};
