#pragma once
/// Text of a label.
#include <string>

namespace engine {
class Label;
}

class Velmora_TextExtentions {
public:
    /// A null label is ignored with a log line.
    static void SetText(engine::Label* label, const std::string& value);
};
