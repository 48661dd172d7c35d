#pragma once
/// The engine: owns the platform port, the scene, scenes, input, preferences and the fixed-step
/// systems (physics), and runs frames in this order:
///   1 the clocks advance; sound is captured up to now
///   2 input; a move to the background pauses the app, which flushes the store
///   3 the tasks other threads posted to MainThreadQueue
///   4 start for new components  5 fixed steps (fixedUpdate, systems, triggers)
///   6 start for the components the fixed steps made, then update
///   7 routines whose wait is over  8 lateUpdate  9 render
///   10 end-of-frame routines, destroys, scene load
///   11 store writes that a busy store refused are tried again  12 pacing to the frame rate.
/// While the app is paused (in the background) a frame only reads input, renders and paces:
/// steps 3-8, 10 and 11 wait, and game time, both deltas and the fixed steps stand still.
/// One engine is current at a time (the last one constructed); game code reaches it through the
/// static facades (Time, Input, Prefs, SceneManager::instance(), Application).
#include <memory>
#include <string>
#include <vector>

#include "engine/app/platform.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/event.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace engine {

class PreferenceStore;

/// A system stepped at the fixed rate (physics).
class FixedStepSystem {
public:
    virtual ~FixedStepSystem() = default;
    virtual void fixedStep(float dt) = 0;
};

class Engine {
public:
    struct Options {
        std::string prefsPath = ":memory:";
        std::uint64_t seed = 1;
        int maxFixedStepsPerFrame = 8;
    };

    explicit Engine(std::unique_ptr<Platform> platform, Options options);
    /// Headless engine with a fixed-step virtual clock and an in-memory store, for tests.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool hasCurrent();

    Scene& scene() { return *_scene; }
    SceneManager& scenes() { return _scenes; }
    InputState& input() { return _input; }
    PreferenceStore& prefs() { return *_prefs; }
    Platform& platform() { return *_platform; }
    AudioMixer& audio() { return *_audio; }
    /// The platform's sound output; null when there is none (the mix then goes nowhere).
    AudioDevice* audioDevice() { return _audioDevice.get(); }

    void addInputSource(std::unique_ptr<InputSource> source);
    void addFixedStepSystem(FixedStepSystem* system);
    void removeFixedStepSystem(FixedStepSystem* system);
    /// The engine's own system of type T, created (and registered) on first use.
    template <typename T>
    T& ensureSystem() {
        if (T* t = fixedStepSystem<T>()) return *t;
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        addFixedStepSystem(owned.get());
        _ownedSystems.push_back(std::move(owned));
        return ref;
    }
    template <typename T>
    T* fixedStepSystem() const {
        for (auto* s : _systems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    /// Runs one frame; false once the window was closed or Application::quit was called.
    bool frame();
    /// Runs frames until `seconds` of clock time have passed (virtual clock: exact).
    void simulate(double seconds);
    void runFrames(std::uint64_t frames);
    /// Ends the scene, then writes what the store kept (PreferenceStore::finish): false when
    /// progress could not be saved anywhere. The destructor does it when not done before.
    bool shutdown();

    /// The app went to the background (true) or came back (false): the platform reports it,
    /// between frames or through the input of one. Pausing flushes the store; resuming goes on
    /// without a jump in time. Each change is heard once by onApplicationPause (with the flag).
    void setPaused(bool paused);
    bool paused() const { return _paused; }
    engine::Event<bool> onApplicationPause;
    /// How long pausing waits for a store that another connection holds.
    static constexpr int kPauseFlushWaitMs = 250;

private:
    void fixedSteps();
    void standStill();
    std::unique_ptr<Platform> _platform;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<AudioMixer> _audio;
    std::unique_ptr<AudioDevice> _audioDevice;  // pulls _audio: goes first
    std::unique_ptr<Scene> _scene;
    SceneManager _scenes;
    InputState _input;
    std::vector<std::unique_ptr<InputSource>> _sources;
    std::vector<FixedStepSystem*> _systems;
    std::vector<std::unique_ptr<FixedStepSystem>> _ownedSystems;
    Options _options;
    double _lastNow = 0;
    double _accumulator = 0;
    bool _paused = false;
    bool _inFrame = false;
    bool _resumedBetweenFrames = false;  // the next frame's delta is the wait, not play
    Engine* _previous = nullptr;
};

}  // namespace engine
