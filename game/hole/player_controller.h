#pragma once
/// Moves the hole: while input is enabled a drag moves it across the current platform by the
/// drag's distance, never past the platform's limits. Releases objects reaching the hole's mouth
/// (the gravity detector) onto the fallen layers, places the hole at the start of the first
/// platform, slides it to the next platform when a level is cleared, and stops on a loss. Holds
/// the start flag through which the first touch or the first fallen object starts the game.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/single.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine
class Velmora_GameController;
class Velmora_Level;
class Velmora_ObjectDetector;

class Velmora_PlayerController : public engine::Component {
public:
    /// How far before the level's origin (world z) the hole is placed on each platform.
    static constexpr float Offset = 0.84144384f;
    /// The drag gain, divided by the screen height in pixels.
    static constexpr float TouchConstant = 0.8f;
    /// The hole is controllable again this long after its slide to the next platform begins
    /// (the 1 s sideways move plus the flight).
    static constexpr float SlideTime = 2.95f;

    static inline engine::Single<Velmora_PlayerController> Instance;

    /// The start flag: 1 makes every touch-down start the game (see TapToPlay, objectFallen).
    int _gameStarted = 0;
    /// The hole's size in percent of its scene size; 0 or less counts as 100. Set in the scene.
    int _holeScale = 100;

    // Set in the scene. The detector is held weakly: in a scene's teardown it may go first.
    engine::Ref<Velmora_ObjectDetector> gravityDetector;
    engine::Transform* hole = nullptr;
    /// A marker on the hole's right rim, moving and scaling with the hole.
    engine::Transform* right = nullptr;
    /// Once 1, every frame resets the start flag after the touch check.
    int on = 0;

    Velmora_Level* velmoraLevel() const { return _velmoraLevel.get(); }
    bool inputEnabled() const { return _inputEnabled; }
    float holeRange() const { return _holeRange; }
    float touchMultiplier() const { return _touchMultiplier; }

    void enableInput();
    void disableInput();
    void TapToPlay();
    void Onclick();

    void handleNewGame(Velmora_Level* level);
    void handleNextLevel(Velmora_Level* level);
    void handleGameOver();
    void handleObjectTouched(engine::GameObject* obj);
    void handleObjectUnTouched(engine::GameObject* obj);
    /// A fall reported before any touch started the game starts it, as a touch would.
    void handleObjectFalling(engine::GameObject* obj);

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void checkTouch();
    void calculateTouch();
    void checkLimits();
    void calculateSizes();
    void slideToLevel();
    void disarmDetector();

    engine::Ref<engine::Camera> _cam;
    engine::Vec3 _difference{0};
    engine::Vec3 _direction{0};
    float _holeRange = 0;
    bool _inputEnabled = false;
    engine::Vec3 _lastPosition{0};
    engine::Vec3 _touch{0};
    bool _touchOnInterface = false;  // the touch under way began on a widget
    float _touchMultiplier = 1;
    engine::Ref<Velmora_Level> _velmoraLevel;
    engine::Ref<Velmora_GameController> _controller;
};
