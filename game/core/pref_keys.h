#pragma once
/// Every key of the preference store that the game reads, with the type it holds and what it
/// means, so that tools editing the store never write a value the game would not read (and can say
/// when a key is one the game never reads).
#include <optional>
#include <span>
#include <string_view>

class Velmora_PrefKeys {
public:
    enum class Type { Int, String };
    struct Key {
        std::string_view name;  // a key, or a prefix when it ends in '*'
        Type type;
        std::string_view meaning;
    };
    /// The type of a key the game reads, or nullopt for a key it does not know.
    static std::optional<Type> typeOf(std::string_view key);
    /// All of them, in the order `velmora prefs keys` lists them.
    static std::span<const Key> all();
};
