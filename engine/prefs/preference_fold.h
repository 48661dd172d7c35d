#pragma once
/// What a run of writes does to one key, whatever the key held before, in a few values: the
/// journals a busy store cannot write yet are read through it, so that a read knows their effect
/// without the store holding every line. It gives what the store's own changes would give.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/prefs/preference_journal.h"

namespace engine {

class PreferenceFold {
public:
    using Value = std::variant<int, std::string>;
    /// One more change of this key, after those folded so far (a clear is the caller's).
    void apply(const PreferenceChange& change);
    /// The key's value after the folded changes, from what it held before them.
    std::optional<Value> on(const std::optional<Value>& before) const;

private:
    // From no value, the result is known. From an int x, it is clamp(x + add, lo, hi) until a
    // change makes it a known value; from a string s, s + suffix until the same happens.
    std::optional<Value> _fromNothing;
    std::int64_t _add = 0, _lo = INT32_MIN, _hi = INT32_MAX;
    std::optional<std::optional<Value>> _fromInt;
    std::string _suffix;
    std::optional<std::optional<Value>> _fromString;
};

/// One change on a known value, as the store's SQL makes it.
void applyTo(std::optional<PreferenceFold::Value>& value, const PreferenceChange& change);

}  // namespace engine
