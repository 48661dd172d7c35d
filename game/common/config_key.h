#pragma once
/// The colours the admin menu can override; each name is also its preference key.
enum class Velmora_ConfigKey : int {
    CustomColor = 0,
    PlatformColor = 1,
    PipeColor = 2,
    EnemyColor = 3,
    FriendColor = 4,
    CameraColor = 5,
};
