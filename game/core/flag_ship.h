#pragma once
/// One-shot flags in the preference store, under "one_shot" followed by the key.
#include <string>
#include <string_view>

class Velmora_FlagShip {
public:
    static inline const std::string keyPrefix = "one_shot";

    /// Whether the flag was set (its stored value is 1).
    static bool GetFlag(std::string_view key);
    static bool GetFlag(int key);
    static void SetFlag(std::string_view key);
    static void SetFlag(int key);
};
