#pragma once
/// The camera rig's controller in the game scene: places the rig above the first platform, flies
/// it to each next platform (1 s after the level change, for 1.95 s), keeps the scenery
/// background behind the camera (carried along or cloned one flight ahead), narrows the field
/// of view on screens of 5:9 or wider, and shakes the camera when a normal game is lost. With
/// reduced motion the flight takes half the time and the camera never shakes.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"

namespace engine {
class GameObject;
}
class Velmora_GameController;
class Velmora_Level;
class Velmora_ThemeController;

class Velmora_Drone : public engine::Component {
public:
    /// The field of view, in degrees, on screens whose width-to-height ratio is at least 5:9.
    static constexpr float ip8FOW = 35.8f;
    static constexpr float WideScreenRatio = 0.5555556f;
    /// The rig's world offset from a level's platform.
    static inline const engine::Vec3 FlyOffset{0, 2.9f, -2.3f};
    /// The wait between the level change and the start of the flight.
    static constexpr float FlyDelay = 1.0f;
    static constexpr float ShakeTime = 0.35f;

    static inline engine::Single<Velmora_Drone> instance;

    // Set in the scene. `camera` is the rig, the parent of the main camera.
    engine::Ref<engine::GameObject> camera;
    engine::Ref<engine::GameObject> camHolder;
    /// The newest background; replaced by its clone each time it is duplicated.
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::GameObject> defaultbg;

    Velmora_Level* velmoraLevel() const { return _velmoraLevel.get(); }

    void handleNewGame(Velmora_Level* level);
    void handleNextLevel(Velmora_Level* level);
    void handleGameOver();
    void handleThemeChanged(int t);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void flyToLevel();
    void duplicateBackground(const engine::Vec3& distance);
    void showDefaultBackground();
    engine::Routine shake();

    engine::Ref<Velmora_Level> _velmoraLevel;
    engine::Ref<Velmora_GameController> _controller;
    engine::Ref<Velmora_ThemeController> _themes;
};
