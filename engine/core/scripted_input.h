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
///   FRAME background    the app goes to the background (the player switched away)
///   FRAME foreground    it comes back
/// FRAME is a whole number from 0. A drag is kept as one step and played out as it runs, so a
/// long one costs nothing up front.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    struct Step {
        std::uint64_t frame;
        enum Kind { Down, Move, Up, KeyDown, KeyUp, Text, Drag, Background, Foreground } kind;
        Vec2 position{0};
        Key key = Key::Unknown;
        std::string text;
        Vec2 to{0};                  // Drag: where it ends
        std::uint64_t duration = 0;  // Drag: frames of moving
    };

    /// Parses a script; a bad line is skipped with a log line naming it.
    static ScriptedInput parse(const std::string& text);
    /// Reads a script file; none (with a log line) when the path is not a readable file.
    static std::optional<ScriptedInput> load(const std::string& path);

    /// Adds a step; steps of one frame play in the order they were added.
    void add(Step step);
    void feed(InputState& state, std::uint64_t frame) override;
    const std::vector<Step>& steps() const;

private:
    void sortPending() const;
    mutable std::vector<Step> _steps;  // by frame from _next on, once sorted
    mutable std::size_t _sortedUpTo = 0;
    std::size_t _next = 0;
    std::vector<Step> _drags;  // drags under way
};

}  // namespace engine
