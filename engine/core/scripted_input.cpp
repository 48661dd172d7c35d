/*
 * Turns a text script into timed input steps and replays them into an InputState. parse adds steps
 * in file order, and feed sorts those not yet played by frame, then applies the ones that are due.
 * Drags stay in a separate list after their press and produce a move or a release on later feed
 * calls, so feed is meant to be called with rising frame numbers, once a frame.
 */
#include "engine/core/scripted_input.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

// A frame number: digits only, so "-5" is refused rather than wrapped to 2^64 - 5.
std::optional<std::uint64_t> frameNumber(const std::string& token) {
    std::uint64_t v = 0;
    const char* end = token.data() + token.size();
    auto [p, ec] = std::from_chars(token.data(), end, v);
    // Requiring p to reach the end refuses "12x", where reading stops at the x; a number too large
    // for 64 bits sets ec.
    if (token.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

// Stays at the largest value instead of wrapping to 0, which would put a key's release before its
// press.
std::uint64_t next(std::uint64_t frame) {
    return frame == std::numeric_limits<std::uint64_t>::max() ? frame : frame + 1;
}

}  // namespace

ScriptedInput ScriptedInput::parse(const std::string& text) {
    ScriptedInput script;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // The cut comes before any parsing, so a '#' inside typed text also ends the line there.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string token, verb;
        if (!(in >> token)) continue;
        const std::optional<std::uint64_t> at = frameNumber(token);
        if (!at) {
            Log::warning(
                fmt::format("input script line {}: '{}' is not a frame number (0 or more), skipped",
                            lineNo, token));
            continue;
        }
        const std::uint64_t frame = *at;
        in >> verb;
        bool ok = true;
        if (verb == "down" || verb == "move" || verb == "up") {
            Vec2 p{0};
            const bool hasPos = static_cast<bool>(in >> p.x >> p.y);
            ok = hasPos || verb == "up";
            const auto kind = verb == "down" ? Step::Down : verb == "move" ? Step::Move : Step::Up;
            if (ok) script.add({frame, kind, p});
            // An "up" without coordinates is stored at (-1, -1); feed reads a negative x as
            // "release where the pointer is now".
            if (!hasPos && verb == "up") script._steps.back().position = Vec2(-1);
        } else if (verb == "drag") {
            Vec2 a, b;
            // Read as text so that frameNumber can refuse "-3" or "2.5". Zero is refused as well,
            // because feed divides by the duration.
            std::string count;
            ok = static_cast<bool>(in >> a.x >> a.y >> b.x >> b.y >> count);
            const std::optional<std::uint64_t> frames = ok ? frameNumber(count) : std::nullopt;
            ok = frames && *frames > 0;
            if (ok) script.add({frame, Step::Drag, a, Key::Unknown, {}, b, *frames});
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            std::string name;
            in >> name;
            const Key k = keyFromName(name);
            ok = k != Key::Unknown;
            // "key" becomes two steps: "10 key Escape" presses at frame 10 and releases at frame
            // 11.
            if (ok && verb != "keyup") script.add({frame, Step::KeyDown, {}, k});
            if (ok && verb == "key") script.add({next(frame), Step::KeyUp, {}, k});
            if (ok && verb == "keyup") script.add({frame, Step::KeyUp, {}, k});
        } else if (verb == "text") {
            std::string rest;
            std::getline(in, rest);
            // Drops just the one space that separates the verb from the text; further leading
            // spaces are part of what is typed.
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            script.add({frame, Step::Text, {}, Key::Unknown, rest});
        } else if (verb == "background" || verb == "foreground") {
            script.add({frame, verb == "background" ? Step::Background : Step::Foreground});
        } else {
            ok = false;
        }
        if (!ok)
            Log::warning(
                fmt::format("input script line {}: cannot read '{}', skipped", lineNo, line));
    }
    return script;
}

std::optional<ScriptedInput> ScriptedInput::load(const std::string& path) {
    // A pipe is a stream of lines too; a folder or a device is not a script.
    std::error_code error;
    // The error_code overload does not throw for a missing path; it yields a type that fails the
    // test below.
    const auto type = std::filesystem::status(path, error).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::fifo) {
        Log::error(fmt::format("input script '{}' is not a file", path));
        return std::nullopt;
    }
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    if (f) ss << f.rdbuf();
    // The file stream is tested rather than ss, because inserting an empty file sets the fail bit
    // on ss; an empty file is thus a valid script without steps.
    if (!f || f.bad()) {
        Log::error(fmt::format("input script '{}' cannot be read", path));
        return std::nullopt;
    }
    return parse(ss.str());
}

void ScriptedInput::add(Step step) {
    _steps.push_back(std::move(step));
}

const std::vector<ScriptedInput::Step>& ScriptedInput::steps() const {
    sortPending();
    return _steps;
}

void ScriptedInput::sortPending() const {
    // Steps come in any order; sorting once when they are first needed keeps a long script
    // linear to read, where sorting each one in would cost its length every time.
    if (_sortedUpTo == _steps.size()) return;
    // Steps before _next have already played and must keep their places, so sorting starts there.
    // The stable sort keeps steps of one frame in the order they were added.
    std::stable_sort(_steps.begin() + static_cast<std::ptrdiff_t>(_next), _steps.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    _sortedUpTo = _steps.size();
}

void ScriptedInput::feed(InputState& state, std::uint64_t frame) {
    sortPending();
    // With <= rather than ==, a step added late for a past frame still plays on the next call.
    while (_next < _steps.size() && _steps[_next].frame <= frame) {
        const Step& s = _steps[_next++];
        switch (s.kind) {
            case Step::Drag:
                state.pointerPress(s.position);
                // A copy is kept, since the drag outlives this step's turn and _steps may be
                // reallocated by a later add.
                _drags.push_back(s);
                break;
            case Step::Down:
                state.pointerPress(s.position);
                break;
            case Step::Move:
                state.pointerMove(s.position);
                break;
            case Step::Up:
                state.pointerRelease(s.position.x < 0 ? state.pointerPosition() : s.position);
                break;
            case Step::KeyDown:
                state.keyPress(s.key);
                break;
            case Step::KeyUp:
                state.keyRelease(s.key);
                break;
            case Step::Text:
                state.typeText(s.text);
                break;
            case Step::Background:
            case Step::Foreground:
                state.reportBackground(s.kind == Step::Background);
                break;
        }
    }
    // A drag pressed at frame f moves at f + 1 ... f + duration and lets go the frame after.
    std::erase_if(_drags, [&](const Step& d) {
        // Covers the frame of the press itself, when the new drag is already in the list but must
        // not move yet.
        if (frame <= d.frame) return false;
        const std::uint64_t i = frame - d.frame;
        // A drag at frame 10 from x = 0 to x = 100 over 4 frames moves to 25, 50, 75 and 100 at
        // frames 11 to 14. At frame 15, i is 5, so the pointer is released at the end point and
        // the drag leaves the list.
        if (i <= d.duration) {
            state.pointerMove(d.position +
                              (d.to - d.position) * float(double(i) / double(d.duration)));
            return false;
        }
        state.pointerRelease(d.to);
        return true;
    });
}

}  // namespace engine
