#pragma once
/// The parts of the current engine (the last one constructed) that the static facades reach:
/// Input, Prefs, SceneManager::instance(), Audio and Application. The engine is built from what
/// those facades declare, so they see it through this header and never through the engine's
/// own. Defined with the engine. Main thread.
namespace engine {

class AudioMixer;
class InputState;
class Platform;
class PreferenceStore;
class SceneManager;

class CurrentEngine {
public:
    /// An engine must be current for these three.
    static InputState& input();
    static SceneManager& scenes();
    static PreferenceStore& prefs();
    /// Null without an engine.
    static AudioMixer* audio();
    static Platform* platform();
};

}  // namespace engine
