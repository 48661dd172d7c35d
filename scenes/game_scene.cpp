#include "scenes/game_scene.h"

#include <initializer_list>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/common/layers.h"
#include "game/common/object_color.h"
#include "game/core/animation_controller.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/game_data.h"
#include "game/core/level.h"
#include "game/core/level_space.h"
#include "game/hole/gravity_field.h"
#include "game/hole/hole_offset.h"
#include "game/hole/object_detector.h"
#include "game/hole/player_controller.h"
#include "game/hole/pool_controller.h"
#include "game/motion/drone.h"
#include "game/motion/moves.h"
#include "game/themes/color_palette.h"
#include "game/themes/colored_object.h"
#include "game/themes/shape_cue.h"
#include "game/themes/sparkler.h"
#include "scenes/game_assets.h"
#include "scenes/game_hud.h"
#include "scenes/game_templates.h"
#include "scenes/theme_scenery.h"

namespace scenes {
namespace {

using engine::GameObject;
using engine::Vec3;
using G = GameGeometry;
using L = Velmora_Layers;

GameObject* object(engine::Scene& s, const char* name, engine::Transform* parent = nullptr,
                   Vec3 position = Vec3(0), Vec3 scale = Vec3(1)) {
    GameObject* o = s.createObject(name, parent);
    o->transform().setLocalPosition(position);
    o->transform().setLocalScale(scale);
    return o;
}

void draw(GameObject& o, const std::shared_ptr<engine::Mesh>& mesh,
          const std::shared_ptr<engine::Material>& m, bool shadows = false) {
    o.addComponent<engine::MeshRenderer>(mesh, m)->castShadows = shadows;
}

engine::CylinderCollider* trigger(GameObject& o, float radius, float height, float centreY) {
    auto* c = o.addComponent<engine::CylinderCollider>();
    c->setRadius(radius);
    c->setHeight(height);
    c->setCenter({0, centreY, 0});
    c->setTrigger(true);
    o.setLayer(int(L::Detector));
    return c;
}

// What objects on the fallen layers stand on instead of the platform: a floor with a round
// opening at the hole and the wall of the shaft below it. It moves with the hole.
void buildSurround(GameObject& hole) {
    GameObject* surround = object(hole.scene(), "surround", &hole.transform());
    surround->setLayer(int(L::HoleCollider));
    const float r = G::holeRadius, thick = 0.2f, reach = 1.2f;
    const int segments = 24;
    for (int i = 0; i < segments; ++i) {
        const float a = 6.2831853f * (i + 0.5f) / segments;
        const float chord = 2 * r * std::tan(3.1415927f / segments) + 0.004f;
        // Ring floor segment just outside the opening, and a wall segment of the shaft.
        for (int part = 0; part < 2; ++part) {
            GameObject* seg = object(hole.scene(), part == 0 ? "rim floor" : "shaft wall",
                                     &surround->transform());
            seg->setLayer(int(L::HoleCollider));
            const float depth = part == 0 ? 0.25f : 0.05f;
            const float dist = r + depth / 2;
            seg->transform().setLocalPosition({std::cos(a) * dist,
                                               part == 0 ? -thick / 2 : -G::holeDepth / 2,
                                               std::sin(a) * dist});
            seg->transform().setLocalEulerAngles({0, -glm::degrees(a), 0});
            auto* box = seg->addComponent<engine::BoxCollider>();
            box->setSize(
                {depth, part == 0 ? thick : G::holeDepth, chord + (part == 0 ? depth * 0.27f : 0)});
        }
    }
    // Four slabs around the ring reach well beyond anything the hole releases.
    const float inner = (r + 0.25f) * 0.7f;  // the slabs meet the ring's outer edge at 45 degrees
    const std::pair<Vec3, Vec3> slabs[] = {
        {{0, -thick / 2, (inner + reach) / 2}, {2 * reach, thick, reach - inner}},
        {{0, -thick / 2, -(inner + reach) / 2}, {2 * reach, thick, reach - inner}},
        {{(inner + reach) / 2, -thick / 2, 0}, {reach - inner, thick, 2 * inner}},
        {{-(inner + reach) / 2, -thick / 2, 0}, {reach - inner, thick, 2 * inner}}};
    for (const auto& [centre, size] : slabs) {
        GameObject* slab = object(hole.scene(), "surround floor", &surround->transform(), centre);
        slab->setLayer(int(L::HoleCollider));
        slab->addComponent<engine::BoxCollider>()->setSize(size);
    }
}

// The gravity field frees and pulls what it reaches. Waiting at its start it must reach nothing
// a level may hold, or objects would fall before the player touches the screen.
constexpr float fieldRadius = G::holeRadius * 1.85f;
static_assert(fieldRadius <
                  (level_space::playableMinZ - level_space::holeStartZ) * level_space::levelScale,
              "the gravity field reaches into the playable area from the hole's start");

GameObject* buildHole(engine::Scene& s) {
    auto& a = gameAssets();
    // The hole waits at the first platform's start, clear of every level's objects: the physics
    // steps that run before the first level's signal places it must not find its field standing
    // over the level (after the launch splash, two of them do).
    GameObject* hole = object(s, "hole", nullptr, {0, 0, -Velmora_PlayerController::Offset});
    GameObject* wall = object(s, "shaft", &hole->transform(), {0, 0, 0},
                              {2 * G::holeRadius, G::holeDepth, 2 * G::holeRadius});
    draw(*wall, a.holeWall, a.holeInside);
    GameObject* bottom = object(s, "shaft bottom", &hole->transform(), {0, -G::holeDepth, 0},
                                {2 * G::holeRadius, 0.01f, 2 * G::holeRadius});
    draw(*bottom, a.disc, a.holeInside);
    GameObject* rim = object(s, "rim", &hole->transform(), {0, 0.002f, 0},
                             {2 * G::holeRadius, 1, 2 * G::holeRadius});
    // The rim wears the palette's hole colour: in bonus levels ("353535", "6C6C6C" while the
    // colours cycle) it is what shows the hole on the black platform.
    draw(*rim, a.holeRim, a.slots[int(Velmora_ObjectColor::HoleColor)]);
    rim->addComponent<Velmora_ColoredObject>()->color = Velmora_ObjectColor::HoleColor;
    if (Velmora_GameConfig::Mode == Velmora_GameMode::Bonus) {
        // On the black bonus floor the grey rim is faint: a gold ring, unlit so that it glows,
        // lies over it and shows where the hole is at a glance.
        static const auto gold = [] {
            auto m = engine::Material::create({1, 0.8f, 0.1f, 1}, "bonus ring");
            m->lit = false;
            return m;
        }();
        // Two rims' width: one alone is a hairline at the camera's distance.
        for (float grow : {1.0f, 1.07f}) {
            GameObject* ring = object(s, "bonus ring", &hole->transform(), {0, 0.0025f, 0},
                                      {2 * G::holeRadius * grow, 1, 2 * G::holeRadius * grow});
            draw(*ring, a.holeRim, gold);
        }
    }
    // A thin dark lip round the opening outlines the hole where the hole colour matches the
    // platform (normal mode) and while the cut-out moves off it during a slide.
    GameObject* lip = object(s, "lip", &hole->transform(), {0, 0.003f, 0},
                             {2 * G::holeRadius, 1, 2 * G::holeRadius});
    draw(*lip, a.holeLip, a.holeInside);
    object(s, "right", &hole->transform(), {G::holeRadius, 0, 0});
    buildSurround(*hole);
    return hole;
}

GameObject* confettiEmitter(engine::Scene& s, engine::Transform* parent) {
    GameObject* o = object(s, "confetti", parent, {0, 1.6f, 3.2f});
    auto* p = o->addComponent<engine::ParticleSystem>();
    p->burstCount = 160;
    p->startLifetime = {1.6f, 2.6f};
    p->startSpeed = {2.5f, 4.5f};
    p->startSize = {0.05f, 0.09f};
    p->startColors = {
        {1, 0.11f, 0.49f}, {1, 0.76f, 0}, {0.49f, 0.78f, 1}, {1, 1, 1}, {0.45f, 0.9f, 0.45f}};
    p->endColor = {1, 1, 1, 0.6f};
    p->gravityModifier = 0.35f;
    p->drag = 0.8f;
    p->flutter = true;
    p->shape = engine::ParticleShape::Cone;
    p->coneAngle = 40;
    p->look = engine::ParticleLook::Square;
    p->rotationSpeed = {-360, 360};
    p->maxParticles = 400;
    p->simulationSpace = engine::SimulationSpace::World;
    return o;
}

// The default theme's sky below the chain and its sea (a themed piece: other themes have their
// own ground).
void buildScenery(engine::Scene& s, GameObject* sea, GameObject*& defaultbg) {
    auto& a = gameAssets();
    defaultbg = object(s, "defaultbg", nullptr, {0, -3.0f, 60}, {400, 1, 400});
    draw(*defaultbg, engine::Mesh::plane(), a.defaultBG);
    GameObject* water =
        object(s, "water", sea ? &sea->transform() : nullptr, {0, -2.95f, 60}, {60, 1, 400});
    draw(*water, engine::Mesh::plane(), a.water);
}

}  // namespace

void setGameLayerCollisions() {
    auto& world = engine::PhysicsWorld::instance();
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) world.setLayerCollision(a, b, false);
    auto on = [&](L a, std::initializer_list<L> with) {
        for (L b : with) world.setLayerCollision(int(a), int(b), true);
    };
    // Resting bricks stand on the platform; released ones stand only on the hole's surround,
    // so they drop through its opening and nowhere else.
    on(L::Default, {L::Default, L::KillBrick, L::SaveBrick, L::Ball});
    on(L::HoleCollider, {L::KillFallen, L::SaveFallen});
    on(L::KillBrick, {L::KillBrick, L::SaveBrick, L::Border, L::KillFallen, L::SaveFallen});
    on(L::SaveBrick, {L::SaveBrick, L::Border, L::KillFallen, L::SaveFallen});
    on(L::Border, {L::KillFallen, L::SaveFallen});
    on(L::KillFallen, {L::KillFallen, L::SaveFallen});
    on(L::SaveFallen, {L::SaveFallen});
    on(L::Detector, {L::KillBrick, L::SaveBrick, L::KillFallen, L::SaveFallen});
    on(L::Ball, {L::Ball});
}

void buildGame(engine::Scene& s) {
    auto& a = gameAssets();
    setGameLayerCollisions();

    GameObject* systems = object(s, "systems");
    systems->addComponent<Velmora_Moves>();
    systems->addComponent<Velmora_PoolController>();
    systems->addComponent<Velmora_GameData>();

    GameObject* paletteObject = object(s, "palette");
    auto* palette = paletteObject->addComponent<Velmroa_ColorPalette>();
    paletteObject->addComponent<Velmora_ShapeCue>();  // the band on the Save material
    palette->objectMaterials.assign(a.slots.begin(), a.slots.end());
    palette->water = a.water;
    palette->defaultBG = a.defaultBG;

    const ThemeScenery themes = buildThemeScenery(s);

    GameObject* sun = object(s, "sun");
    sun->transform().setEulerAngles(
        {58, 60, 0});  // shadows fall to the side, where the camera sees them
    auto* light = sun->addComponent<engine::Light>();
    light->intensity = 0.55f;
    light->ambientColor = {0.58f, 0.6f, 0.66f, 1};
    light->shadowStrength = 0.6f;
    light->shadowDistance = 18;
    light->shadowResolution = 2048;

    // Camera rig: the drone flies `camera`; the main camera sits under it, 55 degrees down.
    GameObject* rig = object(s, "camera", nullptr, Velmora_Drone::FlyOffset);
    GameObject* cam = object(s, "main camera", &rig->transform(), {0, 4.0f, -2.2f});
    cam->transform().setLocalEulerAngles({55, 0, 0});
    auto* camera = cam->addComponent<engine::Camera>();
    camera->isMainCamera = true;
    camera->fieldOfView = 40.5f;
    camera->nearClip = 0.1f;
    camera->farClip = 200;
    camera->backgroundColor = sceneryCameraColor({0.49f, 0.78f, 1, 1});
    GameObject* camHolder = object(s, "camHolder", &rig->transform());
    GameObject* confetti = confettiEmitter(s, &camHolder->transform());
    GameObject* defaultbg = nullptr;
    buildScenery(s, themes.sea, defaultbg);

    GameObject* holder = object(s, "platforms");
    GameObject* hole = buildHole(s);
    // The bonus sparkles burst around the hole, wherever it is on the chain.
    themes.sparkler->transform().setParent(&hole->transform(), false);

    GameObject* mouth = object(s, "gravity detector", &hole->transform());
    // Tall enough that what drops in leaves it (and goes back to its resting layer) only below
    // the platform's slab, never inside it.
    trigger(*mouth, G::holeRadius * 0.96f, 0.75f, -0.225f);
    auto* gravityDetector = mouth->addComponent<Velmora_ObjectDetector>();
    GameObject* field = object(s, "gravity field", &hole->transform());
    // The field's pull grows with 1 + height / 0.3 and turns outwards below 0.3 m under the
    // surface, so the volume ends just above that depth: deeper down objects simply fall.
    const float fieldTop = 0.4f, fieldBottom = -0.28f;
    trigger(*field, fieldRadius, fieldTop - fieldBottom, (fieldTop + fieldBottom) / 2);
    field->addComponent<Velmora_GravityField>()->openingRadius = G::holeRadius;

    // The fall detector lies just under the platforms' slab, in the dark of the shaft: a fall
    // counts as soon as the object has dropped through, not after a long plunge.
    const float fallTop = -G::platformDepth - 0.12f;
    GameObject* fall = object(s, "fall detector", nullptr, {0, fallTop - 0.25f, 140});
    auto* fallBox = fall->addComponent<engine::BoxCollider>();
    fallBox->setSize({60, 0.5f, 400});
    fallBox->setTrigger(true);
    fall->setLayer(int(L::Detector));
    auto* fallDetector = fall->addComponent<Velmora_ObjectDetector>();

    GameObject* game = object(s, "game");
    auto* controller = game->addComponent<Velmora_GameController>();
    controller->platformTemplate = platformTemplate();
    controller->splashTemplate = splashTemplate();
    controller->platformHolder = &holder->transform();
    controller->hole = &hole->transform();
    controller->detector = fallDetector;
    controller->confetti = confetti->getComponent<engine::ParticleSystem>();
    controller->_splash = true;
    controller->velmoraSparkler = themes.sparkler;
    game->addComponent<Velmora_AnimationController>();

    auto* player = game->addComponent<Velmora_PlayerController>();
    player->hole = &hole->transform();
    player->right = hole->transform().find("right");
    player->gravityDetector = gravityDetector;

    auto* offset = game->addComponent<Velmora_HoleOffset>();
    offset->platformMaterial = a.platform;
    offset->roadMaterial = a.road;
    offset->hole = &hole->transform();

    auto* drone = rig->addComponent<Velmora_Drone>();
    drone->camera = rig;
    drone->camHolder = camHolder;
    drone->bg = themes.bg;
    drone->defaultbg = defaultbg;

    buildGameHud(s);
}

}  // namespace scenes
