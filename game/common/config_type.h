#pragma once
/// How an admin-menu entry is edited.
enum class Velmora_ConfigType : int { Toggle = 0, Text = 1 };
