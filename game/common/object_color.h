#pragma once
/// Index of a shared palette material; objects of one value change colour together.
enum class Velmora_ObjectColor : int {
    SaveColor = 0,
    KillColor = 1,
    DarkColor = 2,
    LightColor = 3,
    DoorColor = 4,
    WaterColor = 5,
    HoleColor = 6,
};
