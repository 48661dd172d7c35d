#pragma once
// A headless game scene in miniature for the hole, the camera and the cut-out: the tween host, a
// game controller that only carries its events (no chain is built), platforms with their
// markers and levels built by hand, and pointer input queued for the next frames.
#include <functional>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/core/platform.h"
#include "game/motion/moves.h"
#include "game/ui/ui_test_context.h"

namespace holetest {

/// A platform of the shape the scene builds: markers at its edges, its level as a child.
struct PlatformParts {
    Velmora_Platform* platform = nullptr;
    Velmora_Level* level = nullptr;
};

class Context {
public:
    static constexpr int ScreenWidth = 1080;
    static constexpr int ScreenHeight = 2340;

    engine::Engine engine;
    uitest::QueuedInput* input = nullptr;
    Velmora_GameController* controller = nullptr;

    explicit Context(int screenWidth = ScreenWidth, int screenHeight = ScreenHeight) {
        setScreen(screenWidth, screenHeight);
        auto source = std::make_unique<uitest::QueuedInput>();
        input = source.get();
        engine.addInputSource(std::move(source));
        scene().createObject("moves")->addComponent<Velmora_Moves>();
        // Disabled, it wakes (and so is the scene's controller with its events) but never starts,
        // so it builds no chain.
        controller =
            build<Velmora_GameController>(scene().createObject("controller"),
                                          [](Velmora_GameController& c) { c.setEnabled(false); });
    }
    ~Context() {
        // The engine's own teardown runs no callbacks; destroying every object first (those that
        // survive scene loads too) does, so the singletons clear themselves instead of dangling
        // into the next test.
        const std::vector<engine::GameObject*> roots = scene().roots();
        for (engine::GameObject* root : roots) scene().destroyImmediate(root);
        setScreen(ScreenWidth, ScreenHeight);
        Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
    }

    static void setScreen(int width, int height) {
        engine::Screen::set(width, height, engine::Rect{0, 0, float(width), float(height)});
    }

    engine::Scene& scene() { return engine.scene(); }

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

    /// A platform centred at (0, 0, z), `halfWidth` to its right edge and `halfLength` to its far
    /// and near edges, with its level standing on it.
    PlatformParts platform(float z, float halfWidth = 1.28f, float halfLength = 2.4f) {
        engine::GameObject* root = object("platform", engine::Vec3(0, 0, z));
        auto* platform = build<Velmora_Platform>(root, [&](Velmora_Platform& p) {
            p.center = &object("center", engine::Vec3(0, 0, z), &root->transform())->transform();
            p.right =
                &object("right", engine::Vec3(halfWidth, 0, z), &root->transform())->transform();
            p.top =
                &object("top", engine::Vec3(0, 0, z + halfLength), &root->transform())->transform();
            p.bot =
                &object("bot", engine::Vec3(0, 0, z - halfLength), &root->transform())->transform();
        });
        auto* level =
            build<Velmora_Level>(object("level", engine::Vec3(0, 0, z), &root->transform()),
                                 [&](Velmora_Level& l) { l.velmoraPlatform = platform; });
        platform->velmoraLevel = level;
        return {platform, level};
    }

    void press(engine::Vec2 pixel) {
        input->next.push_back([pixel](engine::InputState& s) { s.pointerPress(pixel); });
    }
    void move(engine::Vec2 pixel) {
        input->next.push_back([pixel](engine::InputState& s) { s.pointerMove(pixel); });
    }
    void release(engine::Vec2 pixel) {
        input->next.push_back([pixel](engine::InputState& s) { s.pointerRelease(pixel); });
    }
    void frame() { engine.frame(); }
    void frames(int n) { engine.runFrames(std::uint64_t(n)); }
    void simulate(double seconds) { engine.simulate(seconds); }
};

}  // namespace holetest
