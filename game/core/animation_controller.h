#pragma once
/// Gate relay: opens the gate of the platform the hole has just left whenever the next level of
/// the chain is signalled.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/single.h"

class Velmora_Level;

class Velmora_AnimationController : public engine::Component {
public:
    static inline engine::Single<Velmora_AnimationController> Instance;
    engine::Event<Velmora_Level*> onNewLevel;
    engine::Event<Velmora_Level*> onNextLevel;  // never raised
    Velmora_Level* velmoraLevel = nullptr;

    void handleNewGame(Velmora_Level* level);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};
