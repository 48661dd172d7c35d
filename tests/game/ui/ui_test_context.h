#pragma once
// A headless engine (1/60 s frames, in-memory store) with input queued for the next frame, for
// the interface's tests.
#include <deque>
#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace uitest {

/// Feeds whatever the test queued, once, at the start of the next frame.
class QueuedInput : public engine::InputSource {
public:
    std::deque<std::function<void(engine::InputState&)>> next;
    void feed(engine::InputState& state, std::uint64_t) override {
        if (next.empty()) return;
        next.front()(state);
        next.pop_front();
    }
};

class Context {
public:
    engine::Engine engine;
    QueuedInput* input;

    Context() {
        auto source = std::make_unique<QueuedInput>();
        input = source.get();
        engine.addInputSource(std::move(source));
    }
    engine::Scene& scene() { return engine.scene(); }
    void simulate(double seconds) { engine.simulate(seconds); }
    void frame() { engine.frame(); }

    /// Presses in the next frame, releases in the one after.
    void keyPressRelease(engine::Key k) {
        input->next.push_back([k](engine::InputState& s) { s.keyPress(k); });
        input->next.push_back([k](engine::InputState& s) { s.keyRelease(k); });
    }
    void keyPress(engine::Key k) {
        input->next.push_back([k](engine::InputState& s) { s.keyPress(k); });
    }
    void keyRelease(engine::Key k) {
        input->next.push_back([k](engine::InputState& s) { s.keyRelease(k); });
    }
    /// Press and release at a pixel (origin bottom-left) over two frames.
    void tap(engine::Vec2 pixel) {
        input->next.push_back([pixel](engine::InputState& s) { s.pointerPress(pixel); });
        input->next.push_back([pixel](engine::InputState& s) { s.pointerRelease(pixel); });
    }
    /// Nothing new in the next frame (keeps queued steps apart).
    void idle() {
        input->next.push_back([](engine::InputState&) {});
    }
};

}  // namespace uitest
