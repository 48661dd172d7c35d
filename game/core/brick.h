#pragma once
/// One swallowable object and its kind.
#include "engine/core/component.h"
#include "game/common/object_type.h"

namespace engine {
class Rigidbody;
}

class Velmora_Brick : public engine::Component {
public:
    Velmora_ObjectType type = Velmora_ObjectType::Save;
    engine::Rigidbody* rigidbody = nullptr;

    /// By name: a "save" object goes on the kill layer, anything else on the save layer.
    void setLayer();

protected:
    void awake() override;
    void start() override;
};
