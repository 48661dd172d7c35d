#include "game/ui/scene_transmission.h"

#include "engine/app/application.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

void Velmora_SceneTransmission::start() {
    engine::Application::setTargetFrameRate(60);
    engine::Application::setVSyncCount(0);
    // Multi-touch needs no switch: the engine only ever reads the first finger.
    startRoutine(openNext());
}

engine::Routine Velmora_SceneTransmission::openNext() {
    engine::Time::setTimeScale(1);
    co_await engine::seconds(SplashTime);
    engine::SceneManager::loadScene(NextSceneIndex);
}
