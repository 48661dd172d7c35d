#pragma once
/// What swallowing an object means: every Kill object clears the level, a Save object loses it,
/// a Bonus object pays coins.
enum class Velmora_ObjectType : int { Save = 0, Kill = 1, Bonus = 2 };
