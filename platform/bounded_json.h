#pragma once
/// JSON from outside the game (the cloud database, the preference store) parsed only when it
/// nests no deeper than MaxDepth. A depth count over the text runs first, without recursion, so
/// nothing recursive (the serialiser, a copy of the value) ever meets a deeper document.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

class BoundedJson {
public:
    static constexpr int MaxDepth = 32;

    /// The value, or a discarded value (is_discarded()) when the text is not JSON or nests
    /// deeper than MaxDepth; then *error (when given) says which. Any thread.
    static nlohmann::json parse(std::string_view text, std::string* error = nullptr);
};
