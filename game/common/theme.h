#pragma once
/// The scenery themes the shop sells; the value is what the theme events carry.
enum class Velmora_Theme : int { Default = 0, Space = 1, Candy = 2, Ancient = 3, City = 4 };
