/*
 * Builds the logo as one root node with flat shapes laid out beneath it, then hands back the root
 * together with the white cube, so a caller can place the whole and still move that cube
 * separately.
 */
#include "scenes/logo.h"

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "scenes/interface_style.h"

namespace scenes {

namespace c = colors;
namespace ui = engine::ui;

Logo buildLogo(engine::Scene& s, engine::Transform* parent, engine::Vec2 at, float size) {
    // The dark hole on a yellow platform, a white cube tipping into it and a pink one beside it.
    engine::GameObject* logo = ui::node(s, "logo", parent, {{0.5f, 0.5f}, at, {520, 520}});
    // Scaling the root lets the children keep their fixed layout: with size 260 the scale is 0.5,
    // and the 440-unit platform comes out 220 wide.
    logo->transform().setLocalScale({size / 520, size / 520, 1});
    ui::circle(ui::node(s, "glow", &logo->transform(), {{0.5f, 0.5f}, {0, 0}, {520, 520}}),
               {1, 1, 1, 0.35f});
    ui::circle(ui::node(s, "platform", &logo->transform(), {{0.5f, 0.5f}, {0, 0}, {440, 440}}),
               c::yellow);
    ui::circle(ui::node(s, "hole", &logo->transform(), {{0.5f, 0.5f}, {0, -30}, {260, 260}}),
               {0.13f, 0.13f, 0.16f, 1});
    engine::GameObject* cube =
        ui::node(s, "cube", &logo->transform(), {{0.5f, 0.5f}, {-40, 60}, {130, 130}});
    ui::rounded(cube, c::white, 22);
    ui::rounded(ui::node(s, "pink cube", &logo->transform(), {{0.5f, 0.5f}, {120, 130}, {90, 90}}),
                c::pink, 18);
    return {logo, cube};
}

}  // namespace scenes
