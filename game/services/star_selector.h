#pragma once
/// The rate-us popup's row of stars: a click on star `r` (counted from 1) fills the stars up to
/// it and leaves the rest hollow.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/icons.h"

namespace engine {
class Image;
}

class Velmora_StarSelector : public engine::Component {
public:
    /// A star's look: its icon and colour.
    struct StarLook {
        engine::Icon icon = engine::Icon::Star;
        engine::Color color{1, 1, 1, 1};
    };
    StarLook full, empty;
    std::vector<engine::Ref<engine::Image>> stars;
    int rate = 0;

    void clicked(int r);

protected:
    void start() override;

private:
    int _count = 0;
};
