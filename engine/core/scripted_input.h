#pragma once
/// A timeline of pointer and key events by frame, for headless runs. Text format, one event a
/// line, '#' starts a comment:
///   FRAME down X Y      press the pointer at pixel (X, Y), origin bottom-left
///   FRAME move X Y      move it
///   FRAME up [X Y]      release it
///   FRAME drag X1 Y1 X2 Y2 FRAMES   press at 1, move to 2 over FRAMES frames, release
///   FRAME key NAME      press a key this frame, release it the next (Escape is the back key)
///   FRAME keydown NAME / FRAME keyup NAME
///   FRAME text STRING   typed text (the rest of the line)
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    struct Step {
        std::uint64_t frame;
        enum Kind { Down, Move, Up, KeyDown, KeyUp, Text } kind;
        Vec2 position{0};
        Key key = Key::Unknown;
        std::string text;
    };

    /// Parses a script; a bad line is skipped with a log line naming it.
    static ScriptedInput parse(const std::string& text);
    static std::optional<ScriptedInput> load(const std::string& path);

    void add(Step step);
    void feed(InputState& state, std::uint64_t frame) override;
    const std::vector<Step>& steps() const { return _steps; }

private:
    std::vector<Step> _steps;  // kept sorted by frame, stable
    std::size_t _next = 0;
};

}  // namespace engine
