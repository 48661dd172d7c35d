/*
 * Steers the camera rig in answer to the game controller's events: a new game places it at once, a
 * next level sends it on a delayed flight, and a lost game may shake it. awake() settles the field
 * of view and whether the background travels with the rig; start() then subscribes the handlers
 * that onDestroy() removes. A level change stores the level first and flies later, so flyToLevel()
 * works from the stored level. The background reference moves on to the newest clone, which makes
 * each duplication build on the one before.
 */
#include "game/motion/drone.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/core/constants.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/motion/move.h"
#include "game/motion/moves.h"
#include "game/themes/current_theme.h"
#include "game/themes/player_options.h"

namespace {

bool defaultTheme() {
    return velmoraCurrentTheme() == Velmora_Theme::Default;
}

// The platform a level stands on is its parent object.
engine::Vec3 platformPosition(const Velmora_Level& level) {
    // A level without a parent counts as its own platform.
    const engine::Transform* platform = level.transform().parent();
    return platform ? platform->position() : level.transform().position();
}

// Three swings to and fro over the shake, 0.0071 radians at the widest.
constexpr float ShakeAmplitude = 0.0071f;
// Whole swings bring the sine back to zero when ShakeTime is reached.
constexpr float ShakeSwings = 3;

}  // namespace

void Velmora_Drone::awake() {
    instance = this;
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    // The height test keeps the division away from zero. A 1080 x 1920 screen has the ratio 0.5625
    // and gets the changed field of view; 1080 x 2400 has 0.45 and keeps the camera's own.
    if (height > 0 && float(width) / float(height) >= WideScreenRatio) {
        if (engine::Camera* main = engine::Camera::main())
            main->fieldOfView = ip8FOW;
        else
            engine::Log::error("drone: no main camera to set the field of view of");
    }
    // Carried along, the background never needs cloning; Android builds always clone it.
    if (!engine::Application::isAndroid() && (bonusMode() || defaultTheme()) && bg && camera)
        bg->transform().setParent(&camera->transform(), true);
}

void Velmora_Drone::start() {
    // The controller is remembered so that onDestroy() unsubscribes from the very object
    // subscribed to here, whatever the static instance refers to by then.
    _controller = Velmora_GameController::instance;
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.add(this, &Velmora_Drone::handleNewGame);
        c->onNextLevel.add(this, &Velmora_Drone::handleNextLevel);
        c->onGameOver.add(this, &Velmora_Drone::handleGameOver);
    } else {
        engine::Log::error("drone: no game controller in the scene; the camera stays put");
    }
    _themes = Velmora_ThemeController::Instance;
    if (Velmora_ThemeController* t = _themes.get())
        t->onThemeChanged.add(this, &Velmora_Drone::handleThemeChanged);
    if (!camera)
        engine::Log::error("drone: no camera rig set in the scene; the camera does not fly");
    // The theme handler reacts to changes alone, so the initial state has to be applied once here.
    showDefaultBackground();
}

void Velmora_Drone::onDestroy() {
    // Either controller may have been destroyed earlier in the scene's teardown; its Ref then
    // yields null and there is nothing to unsubscribe from.
    if (Velmora_GameController* c = _controller.get()) {
        c->onNewGame.remove(this, &Velmora_Drone::handleNewGame);
        c->onNextLevel.remove(this, &Velmora_Drone::handleNextLevel);
        c->onGameOver.remove(this, &Velmora_Drone::handleGameOver);
    }
    if (Velmora_ThemeController* t = _themes.get())
        t->onThemeChanged.remove(this, &Velmora_Drone::handleThemeChanged);
    if (instance == this) instance = nullptr;
}

void Velmora_Drone::showDefaultBackground() {
    if (defaultbg) defaultbg->setActive(defaultTheme() || bonusMode());
}

void Velmora_Drone::handleNewGame(Velmora_Level* level) {
    _velmoraLevel = level;
    // No flight here: the rig jumps. A platform at (0, -10, 4) puts it at (0, -7.1, 1.7).
    if (camera && level) camera->transform().setPosition(platformPosition(*level) + FlyOffset);
}

void Velmora_Drone::handleNextLevel(Velmora_Level* level) {
    _velmoraLevel = level;
    // The holder becomes a child of the rig so that it travels with the coming flight;
    // handleGameOver() takes it off again.
    if (camHolder && camera) camHolder->transform().setParent(&camera->transform(), true);
    // The callback runs a second later, when this component may be gone. It therefore captures a
    // Ref to test rather than a bare this.
    engine::Ref<Velmora_Drone> self = this;
    if (Velmora_Moves::instance)
        Velmora_Moves::instance->executeWithDelay(
            [self] {
                if (self) self->flyToLevel();
            },
            FlyDelay);
}

void Velmora_Drone::flyToLevel() {
    // The level is read now: of two level changes within the wait, both flights go to the newer.
    Velmora_Level* level = _velmoraLevel.get();
    // Tested after the wait, since the rig or the level may have been destroyed during it.
    if (!camera || !level) return;
    const engine::Vec3 target = platformPosition(*level) + FlyOffset;
    auto flight = Velmora_Move::create(camera.get());
    // The target is a world position, and a move of the default type NONE would not change the
    // position at all.
    flight->VelmoraMoveType = Velmora_MoveType::WORLD;
    flight->obj.endPosition = target;
    flight->animTime =
        Velmora_Constants::flyTime *
        (Velmora_PlayerOptions::reduceMotion() ? Velmora_PlayerOptions::ReducedFlightShare : 1.0f);
    // The routine shares ownership of the move, so the local pointer may go out of scope while the
    // flight goes on.
    flight->run();
    // The flight's first step has placed the camera at its start, so this is the flight reversed.
    if (!defaultTheme() || engine::Application::isAndroid())
        duplicateBackground(camera->transform().position() - target);
}

void Velmora_Drone::duplicateBackground(const engine::Vec3& distance) {
    // Duplicating is optional: a scene without a background simply flies.
    if (!bg) return;
    engine::GameObject* copy = scene().clone(*bg, nullptr);
    if (!copy) {
        engine::Log::error(
            fmt::format("drone: background '{}' has no template to clone", bg->name));
        return;
    }
    copy->transform().setRotation(bg->transform().rotation());
    // Subtracting the reversed flight shifts the copy along the flight. A rig going from y 2.9 to
    // -7.1 gives a distance of +10, so a background at y 0 gets its copy at y -10.
    copy->transform().setPosition(bg->transform().position() - distance);
    // The next flight must offset from this copy, not from the one just left behind. The earlier
    // background stays in the scene.
    bg = copy;
}

void Velmora_Drone::handleGameOver() {
    // Done before the shake starts: as a sibling of the rig, the holder does not swing with it.
    if (camHolder && camera) camHolder->transform().setParent(camera->transform().parent(), true);
    if (!bonusMode() && !Velmora_PlayerOptions::reduceMotion()) startRoutine(shake());
}

void Velmora_Drone::handleThemeChanged(int /*t*/) {
    showDefaultBackground();
}

engine::Routine Velmora_Drone::shake() {
    engine::Camera* main = engine::Camera::main();
    engine::Transform* rig = main ? main->transform().parent() : nullptr;
    if (!rig) {
        engine::Log::error("drone: the main camera has no rig to shake");
        co_return;
    }
    // The rig is a raw pointer used across frames; this Ref tells whether its object still exists
    // before each use.
    engine::Ref<engine::GameObject> rigObject = &rig->gameObject();
    // Taken before the first turn, because the turns below do not cancel out exactly over uneven
    // frames.
    const engine::Quat saved = rig->localRotation();
    float elapsed = 0;
    co_await engine::nextFrame();
    for (;;) {
        if (!rigObject) co_return;
        elapsed += engine::Time::deltaTime();
        // rotateAround() turns the rig on from where it stands, so this is the step of one frame
        // and the steps add up. At a twelfth of ShakeTime the sine is 1 and the step is 0.0071
        // radians, about 0.41 degrees.
        const float radians =
            ShakeAmplitude *
            std::sin(elapsed / ShakeTime * std::numbers::pi_v<float> * 2 * ShakeSwings);
        rig->rotateAround(rig->position(), rig->forward(), glm::degrees(radians));
        if (elapsed > ShakeTime) {
            // The rig that swung is the one put back (the scene makes it `camera`).
            rig->setLocalRotation(saved);
            co_return;
        }
        co_await engine::nextFrame();
    }
}
