#pragma once
/// Replaces its first child with a copy of one of its templates, picked at random, placed at
/// random and scaled by 3.5 times the drawn factor (the props are built at a third of their size).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/template.h"
#include "game/themes/random_parameters.h"

class Velmora_ThemeSpawner : public engine::Component {
public:
    static constexpr float ScaleFactor = 3.5f;

    std::vector<engine::Template> objs;
    Velmora_RandomParameters data;

protected:
    void start() override;
};
