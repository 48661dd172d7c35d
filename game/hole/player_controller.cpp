/*
 * Turns pointer drags into movement of the hole and switches objects between two sets of layers as
 * they enter and leave its mouth. Control arrives by two routes: the touch check of each frame,
 * and game controller events that deliver the level and open or close input. One flag gates
 * dragging, and the detector's release handlers are attached and cleared along with it. The level
 * must be stored before sizes are measured, because the limits belong to its platform. Between
 * platforms input is closed, two chained moves carry the hole, and a delayed call opens input
 * again.
 */
#include "game/hole/player_controller.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/common/layers.h"
#include "game/core/constants.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/core/platform.h"
#include "game/hole/object_detector.h"
#include "game/motion/move.h"
#include "game/motion/moves.h"
#include "game/themes/rotate.h"
#include "game/ui/interface_controller.h"
#include "platform/promo/cross_promo_service.h"

namespace {

// The drag plane: pixels read as viewport coordinates at this distance in front of the camera.
constexpr float DragDepth = 7.49f;
// The distance from an object's brick layer to its fallen layer, the same for both kinds: Kill 9 +
// 3 = 12, Save 10 + 3 = 13.
constexpr int FallenLayerStep = 3;

bool isBrickLayer(int layer) {
    return layer == int(Velmora_Layers::KillBrick) || layer == int(Velmora_Layers::SaveBrick);
}
bool isFallenLayer(int layer) {
    return layer == int(Velmora_Layers::KillFallen) || layer == int(Velmora_Layers::SaveFallen);
}

}  // namespace

// Touches are measured from raw pixels, so the gain shrinks as the screen gets taller: 0.8 / 1600
// = 0.0005 at 1600 px, 0.001 at 800 px. Dragging over half the height then moves the hole equally
// far on both.
void Velmora_PlayerController::awake() {
    Instance = this;
    const int height = engine::Screen::height();
    if (height > 0)
        _touchMultiplier = TouchConstant / float(height);
    else
        engine::Log::error(fmt::format("hole control: screen height {} px; the drag gain stays {}",
                                       height, _touchMultiplier));
    // start() multiplies the hole's scale by this over 100; 0 would flatten the hole to nothing
    // and a negative value would mirror it.
    if (_holeScale <= 0) _holeScale = 100;
}

// Missing scene parts are reported here but do not stop the setup; the later methods test each
// pointer before using it.
void Velmora_PlayerController::start() {
    _cam = engine::Camera::main();
    if (!_cam) engine::Log::error("hole control: no main camera; touches do not move the hole");
    if (!hole) engine::Log::error("hole control: no hole set in the scene; nothing moves");
    if (!right)
        engine::Log::error("hole control: no right rim marker; the hole's radius counts as 0");
    if (!gravityDetector)
        engine::Log::error("hole control: no gravity detector; objects are not released");

    // Remembered so that onDestroy() unsubscribes from the very controller used here, even if the
    // static instance has changed by then.
    _controller = Velmora_GameController::instance;
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.add(this, &Velmora_PlayerController::handleNewGame);
        c->onNextLevel.add(this, &Velmora_PlayerController::handleNextLevel);
        c->onGameOver.add(this, &Velmora_PlayerController::handleGameOver);
        c->onObjectFalling.add(this, &Velmora_PlayerController::handleObjectFalling);
        c->onGameContinued.add(this, &Velmora_PlayerController::enableInput);
    } else {
        engine::Log::error(
            "hole control: no game controller in the scene; the hole is never placed");
    }
    // Relative to the scene's own scale: 150 percent turns 2 into 3. The rim marker scales along,
    // so calculateSizes() measures the scaled radius.
    if (hole) hole->setLocalScale(hole->localScale() * (float(_holeScale) / 100.0f));
}

void Velmora_PlayerController::onDestroy() {
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.remove(this, &Velmora_PlayerController::handleNewGame);
        c->onNextLevel.remove(this, &Velmora_PlayerController::handleNextLevel);
        c->onGameOver.remove(this, &Velmora_PlayerController::handleGameOver);
        c->onObjectFalling.remove(this, &Velmora_PlayerController::handleObjectFalling);
        c->onGameContinued.remove(this, &Velmora_PlayerController::enableInput);
    }
    // The detector may outlive this component within the frame; leave it nothing to call.
    if (gravityDetector) {
        gravityDetector->onObjectTriggerEnter.remove(
            this, &Velmora_PlayerController::handleObjectTouched);
        gravityDetector->onObjectTriggerExit.remove(
            this, &Velmora_PlayerController::handleObjectUnTouched);
        gravityDetector->onObjectTriggerStay.remove(this,
                                                    &Velmora_PlayerController::handleObjectTouched);
    }
    // Another controller may have registered itself in the meantime; its entry must stay.
    if (Instance == this) Instance = nullptr;
}

void Velmora_PlayerController::update() {
    checkTouch();
    if (on == 1) _gameStarted = 0;
}

void Velmora_PlayerController::checkTouch() {
    // A touch that lands on a card or a button is the interface's, down to its release: it
    // neither moves the hole nor starts the game.
    if (engine::Input::pointerDown())
        _touchOnInterface =
            engine::UiEventSystem::isPointerOverWidget(scene(), engine::Input::pointerPosition());
    if (_touchOnInterface) {
        // The claim is dropped only when the pointer is up, and this frame still returns, so the
        // release does not reach the hole either.
        if (!engine::Input::pointerHeld() && !engine::Input::pointerDown())
            _touchOnInterface = false;
        return;
    }
    // Tested after the interface check, so a touch that began on a widget while input was off is
    // still ignored if input comes back before its release.
    if (!_inputEnabled) return;
    if (engine::Input::pointerDown()) {
        if (_gameStarted == 1) {
            // The flag stays 1, so every later touch-down starts the game again.
            engine::Log::info("now");
            if (Velmora_InterfaceController::Instance)
                Velmora_InterfaceController::Instance->hideButtons();
            if (Velmora_GameController::instance) Velmora_GameController::instance->startGame();
        }
        calculateTouch();
        // The drag is relative: touch-down only records a starting point, so the hole does not
        // jump to the finger.
        _lastPosition = _touch;
    } else if (engine::Input::pointerHeld()) {
        calculateTouch();
        _difference = _touch - _lastPosition;
        if (hole) hole->setLocalPosition(hole->localPosition() + _difference * _touchMultiplier);
        _lastPosition = _touch;
        checkLimits();
    }
}

void Velmora_PlayerController::calculateTouch() {
    engine::Camera* cam = _cam.get();
    // Without a camera _touch keeps its old value, so every drag difference is zero.
    if (!cam) return;
    const engine::Vec2 pixels = engine::Input::pointerPosition();
    const engine::Vec3 world =
        cam->viewportToWorldPoint(engine::Vec3(pixels.x, pixels.y, DragDepth));
    // Height is dropped here, so a drag cannot lift or sink the hole.
    _touch = engine::Vec3(world.x, 0, world.z);
}

void Velmora_PlayerController::checkLimits() {
    Velmora_Level* level = _velmoraLevel.get();
    Velmora_Platform* platform = level ? level->velmoraPlatform : nullptr;
    if (!hole || !platform || !platform->center) return;
    const engine::Vec3 center = platform->center->position();
    // Each axis is clamped by itself around the platform's centre: with a horizontal limit of 1.2,
    // an offset of 1.5 becomes 1.2. The y offset passes through unchanged, which keeps the hole's
    // height. Both limits must be zero or more, as std::clamp needs its lower bound not above the
    // upper.
    _direction = hole->position() - center;
    _direction.x = std::clamp(_direction.x, -platform->horizontalLimit, platform->horizontalLimit);
    _direction.z = std::clamp(_direction.z, -platform->verticalLimit, platform->verticalLimit);
    hole->setPosition(center + _direction);
}

void Velmora_PlayerController::calculateSizes() {
    // The radius is the world x distance from centre to rim marker: hole at 0.2, marker at 0.7,
    // radius 0.5. The platform needs it to work out its limits, so this runs again for each new
    // level.
    _holeRange = right && hole ? right->position().x - hole->position().x : 0.0f;
    Velmora_Level* level = _velmoraLevel.get();
    if (level && level->velmoraPlatform)
        level->velmoraPlatform->calculateLimits(_holeRange);
    else
        engine::Log::error(
            "hole control: the level in play has no platform; the hole is not limited");
}

void Velmora_PlayerController::handleObjectFalling(engine::GameObject* /*obj*/) {
    if (_gameStarted == 1) return;
    _gameStarted = 1;
    if (Velmora_InterfaceController::Instance) Velmora_InterfaceController::Instance->hideButtons();
    if (Velmora_GameController* c = _controller.get()) c->startGame();
}

void Velmora_PlayerController::enableInput() {
    _inputEnabled = true;
    if (gravityDetector) {
        gravityDetector->onObjectTriggerEnter.set(this,
                                                  &Velmora_PlayerController::handleObjectTouched);
        gravityDetector->onObjectTriggerExit.set(this,
                                                 &Velmora_PlayerController::handleObjectUnTouched);
        // What already stands in the mouth when input comes back (after a continue, at the
        // start, at the end of a slide) entered while nothing listened: release it too, or it
        // stays on the platform's layer inside the opening until the hole is wiggled.
        gravityDetector->onObjectTriggerStay.set(this,
                                                 &Velmora_PlayerController::handleObjectTouched);
    }
    // A finger already on the screen must not make the hole jump.
    calculateTouch();
    _lastPosition = _touch;
}

// The exit handler stays attached, so an object that leaves the mouth while input is off still
// returns to its brick layer.
void Velmora_PlayerController::disarmDetector() {
    _inputEnabled = false;
    if (gravityDetector) {
        gravityDetector->onObjectTriggerEnter.clear();
        gravityDetector->onObjectTriggerStay.clear();
    }
}

void Velmora_PlayerController::disableInput() {
    disarmDetector();
}

void Velmora_PlayerController::handleGameOver() {
    disarmDetector();
}

void Velmora_PlayerController::handleNewGame(Velmora_Level* level) {
    _velmoraLevel = level;
    calculateSizes();
    enableInput();
    if (hole && level) {
        const engine::Vec3 p = hole->position();
        // Only z changes: a level at z 10 puts the hole at about 9.16.
        hole->setPosition(engine::Vec3(p.x, p.y, level->transform().position().z - Offset));
    }
}

void Velmora_PlayerController::handleNextLevel(Velmora_Level* level) {
    _velmoraLevel = level;
    calculateSizes();
    slideToLevel();
}

void Velmora_PlayerController::slideToLevel() {
    disarmDetector();
    engine::Ref<Velmora_PlayerController> self = this;
    // Scheduled before the checks below, so input returns even when there is no hole or level to
    // slide to. The callback tests its reference because this component may be destroyed during
    // the delay.
    if (Velmora_Moves::instance)
        Velmora_Moves::instance->executeWithDelay(
            [self] {
                if (self) self->enableInput();
            },
            SlideTime);
    Velmora_Level* level = _velmoraLevel.get();
    if (!hole || !level) return;

    // First sideways onto the platform's centre line, then through the opened gate.
    auto sideways = Velmora_Move::create(&hole->gameObject());
    sideways->VelmoraMoveType = Velmora_MoveType::LOCAL;
    sideways->animTime = 1.0f;
    sideways->obj.endLocalPosition.x = 0;

    auto across = Velmora_Move::create(&hole->gameObject());
    across->VelmoraMoveType = Velmora_MoveType::WORLD;
    across->animTime = Velmora_Constants::flyTime;
    across->resetStartValues = true;
    // The target is fixed now, before the sideways move runs: world x 0, the hole's present
    // height, and the same distance before the level as in handleNewGame().
    across->obj.endPosition =
        engine::Vec3(0, hole->position().y, level->transform().position().z - Offset);

    // The callback holds its own copy of the second move's handle, since the local variable is
    // gone by the time the first move ends.
    sideways->callback.add([across] { across->start(); });
    sideways->run();
}

// Called on entry and again on every physics step inside, so the layer check makes it act once:
// after 9 becomes 12 the object is no longer on a brick layer. Without the check the next step
// would make it 15.
void Velmora_PlayerController::handleObjectTouched(engine::GameObject* obj) {
    if (!obj || !isBrickLayer(obj->layer())) return;
    if (auto* body = obj->getComponent<engine::Rigidbody>()) body->setKinematic(false);
    obj->setLayer(obj->layer() + FallenLayerStep);
    if (bonusMode())
        if (auto* spin = obj->getComponent<Velmora_Rotate>()) scene().destroy(spin);
}

// Undoes the layer change only (13 back to 10); the body stays non-kinematic, and a new entry can
// release the object again.
void Velmora_PlayerController::handleObjectUnTouched(engine::GameObject* obj) {
    if (!obj || !isFallenLayer(obj->layer())) return;
    obj->setLayer(obj->layer() - FallenLayerStep);
}

// Raises the flag without starting the game: the next touch-down that checkTouch() accepts does
// that, while handleObjectFalling() ignores falls as long as the flag is 1.
void Velmora_PlayerController::TapToPlay() {
    CrossPromoService::current().closePromotion();
    if (Velmora_InterfaceController::Instance) Velmora_InterfaceController::Instance->hideButtons();
    _gameStarted = 1;
}

// Nothing in this class sets it back to 0, so from here on update() clears the start flag every
// frame.
void Velmora_PlayerController::Onclick() {
    on = 1;
}
