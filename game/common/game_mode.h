#pragma once
/// Whether a play-through is a normal chain or a timed bonus chain.
enum class Velmora_GameMode : int { Normal = 0, Bonus = 1 };
