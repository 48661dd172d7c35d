/*
 * Turns vertical sync off and requests the frame rate at start; switchToHigh repeats only the
 * request.
 */
#include "game/themes/fps_controller.h"

#include "engine/app/application.h"

void Velmora_FPSController::start() {
    engine::Application::setVSyncCount(0);
    engine::Application::setTargetFrameRate(HighFrameRate);
}

void Velmora_FPSController::switchToHigh() {
    engine::Application::setTargetFrameRate(HighFrameRate);
}
