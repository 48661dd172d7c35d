#pragma once
/// The type each key of the game's preference store holds, so that tools editing the store never
/// write a value the game would not read.
#include <optional>
#include <string_view>

class Velmora_PrefKeys {
public:
    enum class Type { Int, String };
    /// The type of a key the game reads, or nullopt for a key it does not know.
    static std::optional<Type> typeOf(std::string_view key);
};
