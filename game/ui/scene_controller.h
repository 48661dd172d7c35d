#pragma once
/// Names of the two playable scenes and the calls that load them (at the end of the frame).
class Velmora_SceneController {
public:
    static constexpr const char* GameScene = "Game";
    static constexpr const char* MenuScene = "Menu";

    static void OpenGame();
    static void OpenMenu();
};
