/*
 * Prepares a swallowable object on awake: its name picks the layer and the palette colour, and its
 * scale is reduced. The rigidbody is looked up later, in start.
 */
#include "game/core/brick.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers.h"
#include "game/common/object_color.h"
#include "game/themes/colored_object.h"

void Velmora_Brick::awake() {
    setLayer();
    // Multiplies the scale the object already has: 2.0 becomes 1.8.
    transform().setLocalScale(transform().localScale() * 0.9f);
}

void Velmora_Brick::start() {
    rigidbody = getComponent<engine::Rigidbody>();
}

void Velmora_Brick::setLayer() {
    // The search is case-sensitive and matches anywhere: "brick_save2" counts, "Save" does not.
    const bool save = gameObject().name.find("save") != std::string::npos;
    gameObject().setLayer(save ? int(Velmora_Layers::KillBrick) : int(Velmora_Layers::SaveBrick));
    if (auto* colored = getComponent<Velmora_ColoredObject>()) {
        colored->color = save ? Velmora_ObjectColor::KillColor : Velmora_ObjectColor::SaveColor;
        colored->setMaterial();
    }
}
