#pragma once
/// Shows which graphics interface the game runs on, as the platform names it.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Label;
}

class Velmora_GraphicAPI : public engine::Component {
public:
    engine::Ref<engine::Label> text;

protected:
    void update() override;
};
