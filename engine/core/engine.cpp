/*
 * Runs the game frame by frame and keeps the current engine that the static facades reach. Each
 * frame turns the platform clock into game time, reads input, then either idles while paused or
 * steps the scene, the fixed-step systems and the routines before pacing. Time lives in shared
 * state that frame advances, standStill takes back and fixedSteps spends through an accumulator.
 * Construction and destruction nest like a stack: the newest engine is current, and its end
 * restores the one before.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <utility>

#include "engine/app/application.h"
#include "engine/audio/audio.h"
#include "engine/core/current_engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/random.h"
#include "engine/prefs/preferences.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(std::unique_ptr<Platform> platform, Options options)
    : _platform(std::move(platform)), _options(std::move(options)) {
    _previous = g_current;
    g_current = this;
    // Time and the random generator are shared by the whole program, so a new engine starts them
    // afresh; its destructor does not bring back the earlier values.
    Time::state() = TimeState{};
    Random::seed(_options.seed);
    _prefs = std::make_unique<PreferenceStore>(_options.prefsPath);
    _prefs->setClock([this] { return _platform->clock().now(); });
    _scene = std::make_unique<Scene>();
    // The first frame measures its delta from here.
    _lastNow = _platform->clock().now();
    _audio = std::make_unique<AudioMixer>();
    _audioDevice = _platform->openAudio(*_audio, _lastNow);
}

Engine::Engine() : Engine(std::make_unique<HeadlessPlatform>(), Options{}) {}

Engine::~Engine() {
    // Runs while this engine is still current, so components being destroyed can use the static
    // facades.
    shutdown();
    if (g_current == this) g_current = _previous;
}

// Leaves the engine without a scene, so no frame may run afterwards. The store object stays alive,
// which lets the destructor call this a second time.
bool Engine::shutdown() {
    _scene.reset();  // components may still read the engine and its systems while they go
    _audioDevice.reset();
    MainThreadQueue::shared().discard();
    // The raw pointers go before the owned systems they may point to.
    _systems.clear();
    _ownedSystems.clear();
    return _prefs->finish();
}

Engine& Engine::current() {
    ENGINE_ASSERT(g_current != nullptr);
    return *g_current;
}

bool Engine::hasCurrent() {
    return g_current != nullptr;
}

InputState& CurrentEngine::input() {
    return Engine::current().input();
}
SceneManager& CurrentEngine::scenes() {
    return Engine::current().scenes();
}
PreferenceStore& CurrentEngine::prefs() {
    return Engine::current().prefs();
}
AudioMixer* CurrentEngine::audio() {
    return g_current ? &g_current->audio() : nullptr;
}
Platform* CurrentEngine::platform() {
    return g_current ? &g_current->platform() : nullptr;
}

// Beside the engine, so that the platform seam needs nothing of the engine's header.
Platform& Platform::current() {
    // Lets callers use a platform even when no engine exists.
    static HeadlessPlatform without;
    return g_current ? g_current->platform() : without;
}

void Engine::addInputSource(std::unique_ptr<InputSource> source) {
    _sources.push_back(std::move(source));
}

void Engine::addFixedStepSystem(FixedStepSystem* system) {
    _systems.push_back(system);
}
void Engine::removeFixedStepSystem(FixedStepSystem* system) {
    std::erase(_systems, system);
}

void Engine::fixedSteps() {
    auto& t = Time::state();
    _accumulator += t.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding in the summed deltas from putting a due step off to the
    // next frame.
    while (_accumulator >= t.fixedDeltaTime - 1e-7 && steps < _options.maxFixedStepsPerFrame) {
        t.inFixedStep = true;
        _scene->fixedUpdate();
        // Indexed because a step may add a system, which can reallocate the vector.
        for (std::size_t i = 0; i < _systems.size(); ++i) _systems[i]->fixedStep(t.fixedDeltaTime);
        t.inFixedStep = false;
        _accumulator -= t.fixedDeltaTime;
        ++steps;
    }
    // A long stall is not caught up step by step: the world slows down instead of spiralling.
    if (steps == _options.maxFixedStepsPerFrame)
        _accumulator = std::min<double>(_accumulator, t.fixedDeltaTime);
}

bool Engine::frame() {
    auto& t = Time::state();
    const double now = _platform->clock().now();
    // A clock that runs backwards counts as no time passing. The exchange clears the resume flag,
    // so only one frame is given a zero delta.
    const double realDt =
        std::exchange(_resumedBetweenFrames, false) ? 0.0 : std::max(0.0, now - _lastNow);
    _lastNow = now;
    // Game time is capped after a long stall, while realtimeSinceStartup below takes the full
    // clock reading.
    t.unscaledDeltaTime = static_cast<float>(std::min<double>(realDt, t.maximumDeltaTime));
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    t.realtimeSinceStartup = now;
    ++t.frameCount;
    if (_audioDevice) _audioDevice->advanceTo(now);
    _scene->routines().setClock(t.frameCount, t.time, t.realtimeSinceStartup);

    _inFrame = true;
    _input.beginFrame();
    const bool open = _platform->pollEvents(_input);
    for (auto& s : _sources) s->feed(_input, t.frameCount);
    // Taken before the input report can change it, so the frame that resumes also stands still.
    const bool wasPaused = _paused;
    if (const auto background = _input.backgroundReport()) setPaused(*background);
    _inFrame = false;
    // A frame that was paused for any of its time adds nothing to the clocks.
    if (_paused || wasPaused) standStill();
    if (_paused) {
        _platform->render(*_scene);
        _platform->pace(Application::targetFrameRate(), Application::vSyncCount());
        return open && !Application::quitRequested();
    }
    MainThreadQueue::shared().drain();

    _scene->runStarts();
    fixedSteps();
    _scene->runStarts();
    _scene->update();
    _scene->routines().resumeWaiting(t.frameCount, t.time, t.realtimeSinceStartup);
    _scene->lateUpdate();
    _platform->render(*_scene);
    _scene->routines().resumeEndOfFrame();
    _scene->flushDestroys();
    _scenes.applyPending(*_scene);
    // Writes kept while the store could not take them go in once it can (retries back off).
    _prefs->retry();
    _platform->pace(Application::targetFrameRate(), Application::vSyncCount());
    return open && !Application::quitRequested();
}

// Takes back what frame has already added to the clocks, so the deltas must be subtracted before
// they are zeroed. The frame count and real time keep their new values, and the routines are told
// the corrected time.
void Engine::standStill() {
    auto& t = Time::state();
    t.time -= t.deltaTime;
    t.unscaledTime -= t.unscaledDeltaTime;
    t.deltaTime = t.unscaledDeltaTime = 0;
    _scene->routines().setClock(t.frameCount, t.time, t.realtimeSinceStartup);
}

void Engine::setPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    Log::info(paused ? "app: paused (in the background)" : "app: resumed");
    if (paused) {
        // A phone may end a background app without a word: what is kept in memory goes now.
        if (!_prefs->flush(kPauseFlushWaitMs))
            Log::warning("app: store writes still wait for a busy store");
    } else if (!_inFrame) {
        _resumedBetweenFrames = true;  // the browser ran no frame meanwhile: no time jump
    }
    Audio::setPaused(paused, AudioPause::App);  // effects stop, the music holds its place
    // Comes last, so handlers find paused() and the audio already changed.
    onApplicationPause.invoke(paused);
}

void Engine::simulate(double seconds) {
    // The slack avoids an extra frame when rounding leaves the clock just short of the end. Real
    // time is compared, so paused frames count too.
    const double end = Time::state().realtimeSinceStartup + seconds - 1e-9;
    while (Time::state().realtimeSinceStartup < end)
        if (!frame()) break;
}

void Engine::runFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames; ++i)
        if (!frame()) break;
}

}  // namespace engine
