#include "engine/prefs/preference_fold.h"

#include <algorithm>
#include <climits>

namespace engine {

namespace {

using Kind = PreferenceChange::Kind;

// Beyond this, x + add leaves the int range on the same side for every int x.
constexpr std::int64_t kFar = std::int64_t{1} << 33;

}  // namespace

void applyTo(std::optional<PreferenceFold::Value>& v, const PreferenceChange& c) {
    const int* i = v ? std::get_if<int>(&*v) : nullptr;
    switch (c.kind) {
        case Kind::Set:
            v = c.value;
            break;
        case Kind::Delete:
        case Kind::Clear:
            v.reset();
            break;
        case Kind::Add:
            v = static_cast<int>(std::clamp<long long>(
                static_cast<long long>(i ? *i : 0) + std::get<int>(c.value), INT_MIN, INT_MAX));
            break;
        case Kind::Raise:
            v = i ? std::max(*i, std::get<int>(c.value)) : std::get<int>(c.value);
            break;
        case Kind::Append:
            // In place: a record appended to a million times is not copied a million times.
            if (std::string* s = v ? std::get_if<std::string>(&*v) : nullptr)
                *s += std::get<std::string>(c.value);
            else
                v = std::get<std::string>(c.value);
            break;
    }
}

void PreferenceFold::apply(const PreferenceChange& c) {
    applyTo(_fromNothing, c);
    if (_fromInt) {
        applyTo(*_fromInt, c);
    } else if (c.kind == Kind::Add) {
        // clamp(clamp(x + add, lo, hi) + d, INT_MIN, INT_MAX) = clamp(x + add + d, lo', hi')
        const std::int64_t d = std::get<int>(c.value);
        _add = std::clamp<std::int64_t>(_add + d, -kFar, kFar);
        _lo = std::clamp<std::int64_t>(_lo + d, INT_MIN, INT_MAX);
        _hi = std::clamp<std::int64_t>(_hi + d, INT_MIN, INT_MAX);
    } else if (c.kind == Kind::Raise) {
        const std::int64_t r = std::get<int>(c.value);
        _lo = std::max(_lo, r);
        _hi = std::max(_hi, r);
    } else {
        // Any other change makes a value that no longer depends on the int.
        _fromInt.emplace(std::optional<Value>(0));
        applyTo(*_fromInt, c);
    }
    if (_fromString) {
        applyTo(*_fromString, c);
    } else if (c.kind == Kind::Append) {
        _suffix += std::get<std::string>(c.value);
    } else {
        _fromString.emplace(std::optional<Value>(std::string()));
        applyTo(*_fromString, c);
    }
}

std::optional<PreferenceFold::Value> PreferenceFold::on(const std::optional<Value>& before) const {
    if (!before) return _fromNothing;
    if (const int* i = std::get_if<int>(&*before)) {
        if (_fromInt) return *_fromInt;
        return static_cast<int>(std::clamp<std::int64_t>(*i + _add, _lo, _hi));
    }
    if (_fromString) return *_fromString;
    return std::get<std::string>(*before) + _suffix;
}

}  // namespace engine
