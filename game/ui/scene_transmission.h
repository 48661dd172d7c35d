#pragma once
/// The launch scene's start-up: 60 frames per second without vertical sync, time scale 1, then
/// after 3.5 s of game time the scene at build index 1.
#include "engine/core/component.h"
#include "engine/core/routine.h"

class Velmora_SceneTransmission : public engine::Component {
public:
    static constexpr float SplashTime = 3.5f;
    static constexpr int NextSceneIndex = 1;

protected:
    void start() override;

private:
    engine::Routine openNext();
};
