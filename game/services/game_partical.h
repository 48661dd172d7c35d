#pragma once
/// Two scene controls that each activate a panel.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class GamePartical : public engine::Component {
public:
    engine::Ref<engine::GameObject> Panel1;
    engine::Ref<engine::GameObject> Panel2;

    void Partical1();
    void Partical2();
};
