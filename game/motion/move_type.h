#pragma once
/// Which kind of position a move drives. Scale and the rectangle's anchors, pivot and size move
/// under any type; the anchored position only under ANCHORED.
enum class Velmora_MoveType : int { NONE = 0, WORLD = 1, LOCAL = 2, ANCHORED = 3 };
