#pragma once
/// One level platform: its movement limits, its gate and the parts that join it to its
/// neighbours or close it off at the ends of the chain.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class Velmora_Level;

class Velmora_Platform : public engine::Component {
public:
    float horizontalLimit = 0;
    float verticalLimit = 0;
    engine::Ref<engine::GameObject> gate;
    Velmora_Level* velmoraLevel = nullptr;
    engine::Ref<engine::GameObject> balls;
    engine::Ref<engine::GameObject> coins;
    engine::Ref<engine::GameObject> door, road, backRoad, frontBlock, backBlock, kapak;
    engine::Transform* right = nullptr;
    engine::Transform* top = nullptr;
    engine::Transform* bot = nullptr;
    engine::Transform* center = nullptr;

    void calculateLimits();
    void calculateLimits(float playerRange);
    void setStart();
    void setEnd();
    void setAlone();
    void openGate();

protected:
    void start() override;
};
