#pragma once
/// Scenes registered by name and build index (0 launch, 1 "Game", 2 "Menu"). A load takes effect
/// at the end of the frame: every object not marked to survive loads is destroyed, then the
/// scene's builder fills the scene and the new objects run their lifecycle.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Scene;

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    void add(std::string name, int buildIndex, Builder builder);
    /// Schedules a load for the end of this frame; false (and a log line) when unknown.
    bool load(const std::string& name);
    bool load(int buildIndex);
    bool pending() const { return _pending >= 0; }
    /// Runs a scheduled load now (frame step 7).
    void applyPending(Scene& scene);
    /// Loads immediately (start-up and tests).
    bool loadNow(Scene& scene, const std::string& name);
    bool loadNow(Scene& scene, int buildIndex);

    const std::string& activeName() const;
    int activeIndex() const { return _active >= 0 ? _scenes[_active].index : -1; }
    bool has(const std::string& name) const { return find(name) >= 0; }

    /// The current engine's scene manager, for game code.
    static SceneManager& instance();
    static bool loadScene(const std::string& name) { return instance().load(name); }
    static bool loadScene(int buildIndex) { return instance().load(buildIndex); }

private:
    struct Entry {
        std::string name;
        int index;
        Builder builder;
    };
    int find(const std::string& name) const;
    int find(int buildIndex) const;
    void build(Scene& scene, int entry);
    std::vector<Entry> _scenes;
    int _pending = -1;
    int _active = -1;
};

}  // namespace engine
