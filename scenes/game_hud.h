#pragma once
/// The heads-up interface of the "Game" scene: the canvas (1080 x 1920 reference, fitted to the
/// safe area), the menu buttons, swipe hint, bonus banner, progress bar, bonus countdown and coin
/// counter, the win, game-over, bonus, settings and shop popups, and the interface singletons
/// (interface controller, click handlers, back key, clock, coins, shared popup, settings menu,
/// advertisement front). Call it from the Game scene builder after the game controller exists;
/// it sets the controller's timeText.
namespace engine {
class Scene;
}

namespace scenes {

void buildGameHud(engine::Scene& scene);

}  // namespace scenes
