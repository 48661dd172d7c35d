#include "engine/core/scripted_input.h"

#include <algorithm>
#include <fstream>
#include <fmt/format.h>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

ScriptedInput ScriptedInput::parse(const std::string& text) {
    ScriptedInput script;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::uint64_t frame;
        std::string verb;
        if (!(in >> frame)) {
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                Log::warning(fmt::format("input script line {}: no frame number, skipped", lineNo));
            continue;
        }
        in >> verb;
        bool ok = true;
        if (verb == "down" || verb == "move" || verb == "up") {
            Vec2 p{0};
            const bool hasPos = static_cast<bool>(in >> p.x >> p.y);
            ok = hasPos || verb == "up";
            const auto kind = verb == "down" ? Step::Down : verb == "move" ? Step::Move : Step::Up;
            if (ok) script.add({frame, kind, p});
            if (!hasPos && verb == "up") script._steps.back().position = Vec2(-1);
        } else if (verb == "drag") {
            Vec2 a, b;
            int frames = 0;
            ok = static_cast<bool>(in >> a.x >> a.y >> b.x >> b.y >> frames) && frames > 0;
            if (ok) {
                script.add({frame, Step::Down, a});
                for (int i = 1; i <= frames; ++i)
                    script.add({frame + i, Step::Move, a + (b - a) * (float(i) / float(frames))});
                script.add({frame + frames + 1, Step::Up, b});
            }
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            std::string name;
            in >> name;
            const Key k = keyFromName(name);
            ok = k != Key::Unknown;
            if (ok && verb != "keyup") script.add({frame, Step::KeyDown, {}, k});
            if (ok && verb == "key") script.add({frame + 1, Step::KeyUp, {}, k});
            if (ok && verb == "keyup") script.add({frame, Step::KeyUp, {}, k});
        } else if (verb == "text") {
            std::string rest;
            std::getline(in, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            script.add({frame, Step::Text, {}, Key::Unknown, rest});
        } else {
            ok = false;
        }
        if (!ok) Log::warning(fmt::format("input script line {}: cannot read '{}', skipped", lineNo, line));
    }
    return script;
}

std::optional<ScriptedInput> ScriptedInput::load(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        Log::error(fmt::format("input script '{}' cannot be opened", path));
        return std::nullopt;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str());
}

void ScriptedInput::add(Step step) {
    auto at = std::upper_bound(_steps.begin() + static_cast<std::ptrdiff_t>(_next), _steps.end(), step.frame,
                               [](std::uint64_t f, const Step& s) { return f < s.frame; });
    _steps.insert(at, std::move(step));
}

void ScriptedInput::feed(InputState& state, std::uint64_t frame) {
    while (_next < _steps.size() && _steps[_next].frame <= frame) {
        const Step& s = _steps[_next++];
        switch (s.kind) {
            case Step::Down: state.pointerPress(s.position); break;
            case Step::Move: state.pointerMove(s.position); break;
            case Step::Up:
                state.pointerRelease(s.position.x < 0 ? state.pointerPosition() : s.position);
                break;
            case Step::KeyDown: state.keyPress(s.key); break;
            case Step::KeyUp: state.keyRelease(s.key); break;
            case Step::Text: state.typeText(s.text); break;
        }
    }
}

}  // namespace engine
