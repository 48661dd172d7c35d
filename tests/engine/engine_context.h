#pragma once
// A headless engine (1/60 s frames, in-memory store), or one on the platform given, with pointer
// and key input queued for the next frames. The game's fixture (tests/game/game_fixture.h)
// builds its scenes on it.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/platform.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"

namespace testutil {

/// Feeds whatever the test queued, one step per frame, at the start of each frame.
class QueuedInput : public engine::InputSource {
public:
    std::deque<std::function<void(engine::InputState&)>> next;
    void feed(engine::InputState& state, std::uint64_t) override {
        if (next.empty()) return;
        next.front()(state);
        next.pop_front();
    }
};

class EngineContext {
public:
    engine::Engine engine;
    QueuedInput* input;

    explicit EngineContext(std::unique_ptr<engine::Platform> platform = nullptr)
        : engine(platform ? std::move(platform) : std::make_unique<engine::HeadlessPlatform>(),
                 engine::Engine::Options{}) {
        auto source = std::make_unique<QueuedInput>();
        input = source.get();
        engine.addInputSource(std::move(source));
    }

    engine::Scene& scene() { return engine.scene(); }
    void simulate(double seconds) { engine.simulate(seconds); }
    void frame() { engine.frame(); }
    void frames(int n) { engine.runFrames(std::uint64_t(n)); }

    /// Adds a component whose scene fields `setup` fills before it wakes.
    template <typename T>
    T* build(engine::GameObject* object, const std::function<void(T&)>& setup = {}) {
        scene().beginBuild();
        T* c = object->addComponent<T>();
        if (setup) setup(*c);
        scene().endBuild();
        return c;
    }
    engine::GameObject* object(const std::string& name, engine::Vec3 position = engine::Vec3(0),
                               engine::Transform* parent = nullptr) {
        engine::GameObject* o = scene().createObject(name, parent);
        o->transform().setPosition(position);
        return o;
    }

    /// Presses in the next frame, releases in the one after.
    void keyPressRelease(engine::Key k) {
        keyPress(k);
        keyRelease(k);
    }
    void keyPress(engine::Key k) {
        queue([k](engine::InputState& s) { s.keyPress(k); });
    }
    void keyRelease(engine::Key k) {
        queue([k](engine::InputState& s) { s.keyRelease(k); });
    }
    /// Press and release at a pixel (origin bottom-left) over two frames.
    void tap(engine::Vec2 pixel) {
        press(pixel);
        release(pixel);
    }
    void press(engine::Vec2 p) {
        queue([p](engine::InputState& s) { s.pointerPress(p); });
    }
    void move(engine::Vec2 p) {
        queue([p](engine::InputState& s) { s.pointerMove(p); });
    }
    void release(engine::Vec2 p) {
        queue([p](engine::InputState& s) { s.pointerRelease(p); });
    }
    /// Nothing new in the next frame (keeps queued steps apart).
    void idle() {
        queue([](engine::InputState&) {});
    }

private:
    void queue(std::function<void(engine::InputState&)> step) {
        input->next.push_back(std::move(step));
    }
};

}  // namespace testutil
