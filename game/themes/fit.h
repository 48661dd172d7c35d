#pragma once
/// Which screen dimension the canvas follows.
enum class Velmora_Fit : int { height = 0, width = 1 };
