// The swipe hint of the real Game scene never crosses the hole, on every screen shape: on a
// 4:3 tablet the hole sits low and the hint moves down and shrinks to stay under it.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/game_fixture.h"
#include "game/hole/player_controller.h"
#include "game/themes/nimb_canvas_scaler.h"

namespace {

// Plays one level at four screen shapes and checks that the swipe hint fits between the hole and
// the bottom of the safe area. The screen is set before the level is played, and a few frames then
// let the layout settle. Hint and hole are compared in canvas units: the hint's extents are
// multiplied by its scale, and the hole's rim is projected to pixels and divided by the canvas
// scale.
struct Shape {
    int w, h;
    engine::Rect safe;
};

class SwipeHintLayoutTest : public ::testing::TestWithParam<Shape> {};

TEST_P(SwipeHintLayoutTest, TheTrackStaysBelowTheHoleAndTheCaptionAboveTheBanner) {
    const Shape& shape = GetParam();
    gametest::GameContext game;
    engine::Screen::set(shape.w, shape.h, shape.safe);
    game.writeLevel("a", "B,0.5@0.5@0.5,-2@0.25@4,0,0;");
    game.play("a");
    for (int i = 0; i < 5; ++i) game.engine.frame();

    engine::GameObject* hint = game.engine.scene().find("swipe hint");
    ASSERT_TRUE(hint);
    const auto* place = hint->getComponent<engine::RectTransform>();
    const float k = hint->transform().localScale().y;
    const float safeBottom =
        Velmora_NimbCanvasScaler::instance->getComponent<engine::RectTransform>()
            ->canvasBox()
            .min.y;
    const float centre = safeBottom + place->anchoredPosition.y;
    // The extents shrink with the hint. At scale 1 the track ends 104 above the centre and the
    // caption 224 below it; at 0.6 that is 62.4 and 134.4.
    const float trackTop = centre + (90 + 14) * k, captionBottom = centre - (172 + 52) * k;

    const Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    ASSERT_TRUE(player && player->hole && player->right);
    const engine::Vec3 c = player->hole->position();
    const float radius = glm::length(player->right->position() - c);
    // The rim point towards negative z is the one taken as the hole's lowest on screen, so it is
    // the edge the track could touch.
    const engine::Vec3 rim =
        engine::Camera::main()->worldToScreenPoint(c - engine::Vec3(0, 0, radius));
    engine::Canvas* canvas = nullptr;
    // The walk does not stop at the first canvas, so the outermost one wins.
    for (engine::Transform* t = &hint->transform(); t; t = t->parent())
        if (auto* found = t->gameObject().getComponent<engine::Canvas>()) canvas = found;
    ASSERT_TRUE(canvas);
    const float holeBottom = rim.y / canvas->scaleFactor();
    EXPECT_LT(trackTop, holeBottom) << "the track crosses the hole";
    EXPECT_GE(captionBottom, safeBottom + 150) << "the caption sits on the banner";
    EXPECT_GE(k, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Screens, SwipeHintLayoutTest,
                         ::testing::Values(Shape{1080, 1920, {0, 0, 1080, 1920}},
                                           Shape{1080, 2340, {0, 100, 1080, 2140}},
                                           Shape{720, 1600, {0, 48, 720, 1480}},
                                           Shape{1536, 2048, {0, 0, 1536, 2048}}));

}  // namespace
