#include "scenes/game_templates.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/convex_collider.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/common/layers.h"
#include "game/common/object_color.h"
#include "game/core/brick.h"
#include "game/core/coin.h"
#include "game/core/level.h"
#include "game/core/level_space.h"
#include "game/core/platform.h"
#include "game/themes/colored_object.h"
#include "game/themes/rotate.h"
#include "scenes/game_assets.h"
#include "scenes/theme_scenery.h"

namespace scenes {
namespace {

using engine::GameObject;
using engine::Vec3;
using G = GameGeometry;

GameObject* child(GameObject& parent, const char* name, Vec3 position = Vec3(0),
                  Vec3 scale = Vec3(1)) {
    GameObject* o = parent.scene().createObject(name, &parent.transform());
    o->transform().setLocalPosition(position);
    o->transform().setLocalScale(scale);
    return o;
}

void draw(GameObject& o, const std::shared_ptr<engine::Mesh>& mesh,
          const std::shared_ptr<engine::Material>& m, bool shadows = true) {
    auto* r = o.addComponent<engine::MeshRenderer>(mesh, m);
    r->castShadows = shadows;
}

// Loose objects cast shadows on the platform but take none themselves: sampling the shadow map
// on hundreds of small bricks costs a software-rendered phone its frame rate, and flat-shaded
// bricks read better without it.
void drawBrick(GameObject& o, const std::shared_ptr<engine::Mesh>& mesh,
               const std::shared_ptr<engine::Material>& m) {
    auto* r = o.addComponent<engine::MeshRenderer>(mesh, m);
    r->receiveShadows = false;
}

engine::Rigidbody* body(GameObject& o, float mass) {
    auto* rb = o.addComponent<engine::Rigidbody>();
    rb->setMass(mass);
    rb->setKinematic(true);
    rb->setAngularDrag(0.4f);
    return rb;
}

// A swallowable shape: renderer, collider, body, brick and colour slot on the root.
template <typename Shape>
engine::Template brickTemplate(const char* name, const std::shared_ptr<engine::Mesh>& mesh,
                               Shape addCollider) {
    return engine::Template(name, [mesh, addCollider](GameObject& root) {
        auto& a = gameAssets();
        drawBrick(root, mesh, a.slots[0]);
        addCollider(root);
        body(root, 0.2f);
        root.addComponent<Velmora_ColoredObject>();
        root.addComponent<Velmora_Brick>();
        root.setLayer(int(Velmora_Layers::SaveBrick));
    });
}

std::vector<engine::Template> makeShapes() {
    std::vector<engine::Template> t;
    t.push_back(brickTemplate("box", engine::Mesh::cube(),
                              [](GameObject& o) { o.addComponent<engine::BoxCollider>(); }));
    t.push_back(brickTemplate("sphere", engine::Mesh::sphere(), [](GameObject& o) {
        o.addComponent<engine::SphereCollider>()->setRadius(0.5f);
    }));
    t.push_back(brickTemplate("cylinder", engine::Mesh::cylinder(), [](GameObject& o) {
        auto* c = o.addComponent<engine::CylinderCollider>();
        c->setRadius(0.5f);
        c->setHeight(1.0f);
    }));
    t.push_back(brickTemplate("pyramid", engine::Mesh::pyramid(), [](GameObject& o) {
        o.addComponent<engine::ConvexCollider>()->setPoints({{-0.5f, -0.5f, -0.5f},
                                                             {0.5f, -0.5f, -0.5f},
                                                             {0.5f, -0.5f, 0.5f},
                                                             {-0.5f, -0.5f, 0.5f},
                                                             {0, 0.5f, 0}});
    }));
    // The prop keeps its own size and turn: a little mushroom of a stem and a cap, 0.9 level
    // units across at the level's scale (the brick shrinks it by 0.9 when it wakes).
    t.push_back(engine::Template("mushroom", [](GameObject& root) {
        auto& a = gameAssets();
        root.transform().setLocalEulerAngles({0, 30, 0});
        drawBrick(root, engine::Mesh::sphere(), a.slots[0]);  // the cap is the root's own renderer
        // One collider round the whole prop, on the root: the detectors report a collider's own
        // object, and that must be the object that carries the body and the brick.
        auto* hull = root.addComponent<engine::CylinderCollider>();
        hull->setRadius(0.45f);
        hull->setHeight(0.9f);
        hull->setCenter({0, -0.05f, 0});
        GameObject* stem = child(root, "stem", {0, -0.3f, 0}, {0.4f, 0.6f, 0.4f});
        draw(*stem, engine::Mesh::cylinder(), a.shadowless);
        body(root, 0.25f);
        root.addComponent<Velmora_ColoredObject>();
        root.addComponent<Velmora_Brick>();
        root.setLayer(int(Velmora_Layers::SaveBrick));
    }));
    return t;
}

engine::Template makeCoin() {
    return engine::Template("coin", [](GameObject& root) {
        root.addComponent<Velmora_Coin>();
        GameObject* disc = child(root, "disc");
        drawBrick(*disc, engine::Mesh::cylinder(), gameAssets().slots[1]);
        disc->addComponent<engine::CylinderCollider>()->setHeight(1.0f);
        body(*disc, 0.1f);
        disc->addComponent<Velmora_ColoredObject>()->color = Velmora_ObjectColor::KillColor;
        disc->setLayer(int(Velmora_Layers::KillBrick));
        // Bonus coins spin and bob until the hole takes them (it removes the motion).
        disc->addComponent<Velmora_Rotate>();
        root.setLayer(int(Velmora_Layers::SaveBrick));
    });
}

// A solid block of the platform: drawn with a palette slot and standing on the Default layer.
GameObject* block(GameObject& parent, const char* name, Vec3 centre, Vec3 size,
                  const std::shared_ptr<engine::Material>& m, bool collide = true) {
    GameObject* o = child(parent, name, centre, size);
    draw(*o, engine::Mesh::cube(), m);
    if (collide) o->addComponent<engine::BoxCollider>();
    return o;
}

engine::Template makePlatform() {
    return engine::Template("platform", [](GameObject& root) {
        auto& a = gameAssets();
        const float hw = G::platformWidth / 2, hl = G::platformLength / 2, d = G::platformDepth;
        auto* platform = root.addComponent<Velmora_Platform>();

        // The surface: a textured plane with the cut-out, and a solid body under it that leaves
        // the hole's shaft free (the shaft is drawn by the hole itself).
        GameObject* surface =
            child(root, "surface", {0, 0, 0}, {G::platformWidth, 1, G::platformLength});
        draw(*surface, engine::Mesh::plane(), a.platform);
        surface->getComponent<engine::MeshRenderer>()->castShadows = false;
        auto* floor = surface->addComponent<engine::BoxCollider>();
        floor->setSize({1, d, 1});
        floor->setCenter({0, -d / 2, 0});
        const float lip = 0.02f;
        block(root, "side left", {-hw - lip / 2, -d / 2, 0}, {lip, d, G::platformLength + 2 * lip},
              a.slots[2], false);
        block(root, "side right", {hw + lip / 2, -d / 2, 0}, {lip, d, G::platformLength + 2 * lip},
              a.slots[2], false);
        // The near and far sides leave the road's width open: a wall there stood across the
        // hole's opening as it crossed onto the road (the kapak lid closes the near gap of the
        // first platform, the road's own sides close the rest).
        const float sidePiece = (G::platformWidth - G::roadWidth) / 2;
        for (float sign : {-1.0f, 1.0f}) {
            const float x = sign * (G::roadWidth + sidePiece) / 2;
            block(root, "side near", {x, -d / 2, -hl - lip / 2}, {sidePiece, d, lip}, a.slots[2],
                  false);
            block(root, "side far", {x, -d / 2, hl + lip / 2}, {sidePiece, d, lip}, a.slots[2],
                  false);
        }
        // Low kerbs along the long edges keep loose objects on the platform.
        for (float x : {-hw + 0.03f, hw - 0.03f}) {
            GameObject* kerb =
                block(root, "kerb", {x, 0.04f, 0}, {0.06f, 0.08f, G::platformLength}, a.slots[3]);
            kerb->setLayer(int(Velmora_Layers::Border));
        }

        // Markers: centre, right edge, far edge, near edge.
        platform->center = &child(root, "center")->transform();
        platform->right = &child(root, "right", {hw, 0, 0})->transform();
        platform->top = &child(root, "top", {0, 0, hl})->transform();
        platform->bot = &child(root, "bot", {0, 0, -hl})->transform();

        // The far end: a door frame with the gate in it, the road on to the next platform, or
        // a closing block when this is the last platform.
        // Door and gate stand just beyond the far edge: on it, a post stood inside the rim of a
        // hole stopped at the edge.
        const float post = 0.1f, gateHeight = 0.5f, half = G::roadWidth / 2;
        GameObject* door = child(root, "door", {0, 0, hl + post / 2});
        block(*door, "post left", {-half - post / 2, gateHeight / 2, 0},
              {post, gateHeight + 0.1f, post}, a.slots[4]);
        block(*door, "post right", {half + post / 2, gateHeight / 2, 0},
              {post, gateHeight + 0.1f, post}, a.slots[4]);
        block(*door, "lintel", {0, gateHeight + 0.08f, 0}, {G::roadWidth + 2 * post, 0.08f, post},
              a.slots[4]);
        GameObject* gate = child(root, "gate", {0, 0, hl + post / 2});
        block(*gate, "bar", {0, gateHeight / 2, 0}, {G::roadWidth, gateHeight, 0.05f}, a.slots[3]);
        const float roadLength = 14.174f - G::platformLength;
        GameObject* road = child(root, "road", {0, 0, hl + roadLength / 2});
        {
            GameObject* deck = child(*road, "deck", {0, 0, 0}, {G::roadWidth, 1, roadLength});
            draw(*deck, engine::Mesh::plane(), a.road);
            auto* c = deck->addComponent<engine::BoxCollider>();
            c->setSize({1, d, 1});
            c->setCenter({0, -d / 2, 0});
            // The body is hollow, so the deck's cut-out shows the hole's shaft as the hole
            // crosses: two side walls, and a floor in the shaft's dark so no sky shows where
            // the cut-out runs ahead of the shaft.
            for (float x : {-half - 0.01f, half + 0.01f})
                block(*road, "road side", {x, -d / 2 - 0.01f, 0}, {0.02f, d - 0.02f, roadLength},
                      a.slots[2], false);
            block(*road, "road floor", {0, -d + 0.01f, 0}, {G::roadWidth, 0.02f, roadLength},
                  a.holeInside, false);
            for (float x : {-half - 0.04f, half + 0.04f})
                block(*road, "rail", {x, 0.05f, 0}, {0.05f, 0.1f, roadLength}, a.slots[3], false);
        }
        GameObject* backRoad = child(root, "backRoad", {0, 0, -hl - roadLength / 2});
        block(*backRoad, "deck", {0, -d / 2, 0}, {G::roadWidth, d, roadLength}, a.slots[2]);
        block(root, "frontBlock", {0, 0.12f, hl - 0.06f}, {G::platformWidth, 0.24f, 0.12f},
              a.slots[3])
            ->setLayer(int(Velmora_Layers::Border));
        block(root, "backBlock", {0, 0.12f, -hl + 0.06f}, {G::platformWidth, 0.24f, 0.12f},
              a.slots[3])
            ->setLayer(int(Velmora_Layers::Border));
        GameObject* kapak = block(root, "kapak", {0, -d / 2, -hl - 0.15f},
                                  {G::platformWidth * 0.8f, d * 0.8f, 0.3f}, a.slots[3], false);

        // Decorations that come with the level: corner balls, or coins in bonus mode. The balls
        // take the platform's own (dark) slot, so they read as part of the platform: the Save
        // colour (and the doors, which share it) warns, the Kill colour invites a swallow, and the
        // light slot is white in some themes, like the objects to swallow by default.
        GameObject* balls = child(root, "balls");
        GameObject* coins = child(root, "coins");
        for (float x : {-hw + 0.12f, hw - 0.12f})
            for (float z : {-hl + 0.12f, hl - 0.12f}) {
                GameObject* ball = child(*balls, "ball", {x, 0.09f, z}, Vec3(0.18f));
                draw(*ball, engine::Mesh::sphere(), a.slots[int(Velmora_ObjectColor::DarkColor)]);
                ball->setLayer(int(Velmora_Layers::Ball));
                GameObject* coin = child(*coins, "coin", {x, 0.03f, z}, {0.2f, 0.06f, 0.2f});
                draw(*coin, engine::Mesh::cylinder(), a.coinGold);
                coin->setLayer(int(Velmora_Layers::Ball));
            }

        GameObject* levelObject = child(root, "level", {0, 0, 0}, Vec3(level_space::levelScale));
        auto* level = levelObject->addComponent<Velmora_Level>();
        level->shapes = shapeTemplates();
        level->coinTemplate = coinTemplate();

        buildPlatformScenery(root);
        platform->velmoraLevel = level;
        platform->gate = gate;
        platform->door = door;
        platform->road = road;
        platform->backRoad = backRoad;
        platform->frontBlock = &root.transform().find("frontBlock")->gameObject();
        platform->backBlock = &root.transform().find("backBlock")->gameObject();
        platform->kapak = kapak;
        // As built, a platform is joined on both sides (a middle one): no closing blocks and no
        // lid under the incoming road, where they stood in the hole's opening as it crossed.
        // setStart, setEnd and setAlone put them back where the chain ends.
        for (GameObject* closing : {platform->frontBlock.get(), platform->backBlock.get(), kapak})
            closing->setActive(false);
        platform->balls = balls;
        platform->coins = coins;
    });
}

engine::Template makeSplash() {
    return engine::Template("splash", [](GameObject& root) {
        auto* p = root.addComponent<engine::ParticleSystem>();
        p->burstCount = 18;
        p->startLifetime = {0.35f, 0.6f};
        p->startSpeed = {1.0f, 2.2f};
        p->startSize = {0.03f, 0.07f};
        p->startColor = {1, 1, 1, 1};
        p->endColor = {0.7f, 0.85f, 1, 0};
        p->gravityModifier = 0.6f;
        p->shape = engine::ParticleShape::Cone;
        p->coneAngle = 35;
        p->shapeRadius = 0.12f;
        p->simulationSpace = engine::SimulationSpace::World;
        p->look = engine::ParticleLook::SoftCircle;
        p->maxParticles = 64;
    });
}

}  // namespace

const std::vector<engine::Template>& shapeTemplates() {
    static const auto t = makeShapes();
    return t;
}
const engine::Template& coinTemplate() {
    static const auto t = makeCoin();
    return t;
}
const engine::Template& platformTemplate() {
    static const auto t = makePlatform();
    return t;
}
const engine::Template& splashTemplate() {
    static const auto t = makeSplash();
    return t;
}

}  // namespace scenes
