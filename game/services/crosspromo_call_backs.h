#pragma once
/// Button handlers that ask the cross-promotion package for a new promotion or close it.
#include "engine/core/component.h"

class CrosspromoCallBacks : public engine::Component {
public:
    void LoadAd();
    void DestroyAd();
};
