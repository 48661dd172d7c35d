#pragma once
/// The rate-us flow: decides at each load of its scene whether to ask for a store rating.
#include "engine/core/component.h"

class Velmora_RateUs : public engine::Component {
public:
    static inline Velmora_RateUs* instance = nullptr;
    /// Whether the flow is due in the current scene; set when the component is created.
    static inline bool ShowRateUs = false;
};
