// The stand-ins' own screens on phones held either way: the cross-promotion card, the store's
// review sheet and a full-screen test advertisement keep every control inside the safe area,
// reachable by a tap, and the card stays above the banner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_node.h"
#include "platform/ads/stand_in_ad_view.h"
#include "platform/promo/promo_card.h"
#include "platform/promo/promo_package.h"
#include "platform/review/stand_in_review_service.h"
#include "platform/review/stand_in_review_sheet.h"
#include "tests/engine/engine_context.h"

namespace {

// One phone screen in pixels. `safe` is x, y, width, height with y counted from the bottom edge:
// portrait's {0, 100, 1080, 2140} on a 2340 high screen leaves 100 pixels free below and 100
// above.
struct Shape {
    const char* name;
    int w, h;
    engine::Rect safe;
};

class OverlayLayoutTest : public ::testing::TestWithParam<Shape> {
protected:
    // The screen is set before a test body builds its EngineContext, so the layout has the shape
    // under test from the first frame.
    void SetUp() override {
        const Shape& s = GetParam();
        engine::Screen::set(s.w, s.h, s.safe);
    }

    /// The object's corners on the screen, in pixels (scale and offsets of every parent applied).
    static engine::Rect onScreen(engine::GameObject* o) {
        auto* canvas = o->getComponentInParent<engine::Canvas>();
        std::vector<engine::UiNode> nodes;
        engine::collectUiNodes(*canvas, nodes);
        for (const auto& n : nodes)
            if (n.object == o) {
                // A node's box is in its own space, so both corners go through the node and then
                // the canvas. The min and abs below keep width and height positive even if a
                // conversion swaps the corners.
                const engine::Vec2 a = canvas->canvasToScreenPoint(n.toCanvasPoint(n.box.min));
                const engine::Vec2 b = canvas->canvasToScreenPoint(n.toCanvasPoint(n.box.max));
                return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                        std::abs(b.y - a.y)};
            }
        // This records a failure without stopping the test; the empty rectangle goes back to the
        // caller, whose own checks still run.
        ADD_FAILURE() << o->name << " is not laid out";
        return {};
    }
    /// Inside the safe area, above `bottom` pixels of it, and the one to take a tap at its centre.
    void expectReachable(engine::Scene& scene, engine::GameObject* o, float bottom = 0) {
        // ASSERT here leaves only this helper, so the calling test goes on to its remaining
        // controls.
        ASSERT_NE(o, nullptr);
        const engine::Rect r = onScreen(o), safe = GetParam().safe;
        SCOPED_TRACE(o->name);
        // Half a pixel of slack on each side absorbs the rounding of scaled layouts.
        EXPECT_GE(r.x, safe.x - 0.5f);
        EXPECT_LE(r.x + r.width, safe.x + safe.width + 0.5f);
        EXPECT_GE(r.y, safe.y + bottom - 0.5f);
        EXPECT_LE(r.y + r.height, safe.y + safe.height + 0.5f);
        auto* handler =
            engine::UiEventSystem::handlerAt(scene, {r.x + r.width / 2, r.y + r.height / 2});
        ASSERT_NE(handler, nullptr);
        // The handler may sit on a child, as with "play", whose button is on its "face" child.
        EXPECT_TRUE(&handler->gameObject() == o || handler->transform().isChildOf(&o->transform()))
            << "something covers it";
    }
};

TEST_P(OverlayLayoutTest, ThePromotionCardFitsAboveTheBanner) {
    testutil::EngineContext ctx;
    // The process id keeps test processes running side by side out of each other's cache folder.
    const auto cache =
        std::filesystem::temp_directory_path() / ("velmora-layout-" + std::to_string(::getpid()));
    PromoPackage package(cache.string());
    PromoRecord record;
    record.m_Name = "Tidal Tiles";
    record.m_Description = "Slide sea-glass tiles to turn the tide and free the stranded crabs.";
    record.m_ChanceWeight = 1;
    package.addRecord(record, false);
    package.showPromotionNow();
    ctx.simulate(0.5);  // popped in
    engine::Transform* card = package.card()->gameObject().transform().find("promotion/card");
    ASSERT_NE(card, nullptr);
    const float banner = StandInAdView::bannerHeightPixels();
    expectReachable(ctx.scene(), &card->find("close")->gameObject(), banner);
    expectReachable(ctx.scene(), &card->find("play")->gameObject(), banner);
    const engine::Rect body = onScreen(&card->find("body")->gameObject());
    EXPECT_GE(body.y, GetParam().safe.y + banner - 0.5f) << "the whole card clears the banner";
    // In landscape, with a safe height of 824, the body must be taller than 288.4 pixels, so
    // shrinking the card to clear the banner has a limit.
    EXPECT_GT(body.height, 0.35f * GetParam().safe.height) << "and is not shrunk to a stamp";
    std::filesystem::remove_all(cache);
}

TEST_P(OverlayLayoutTest, TheReviewSheetFits) {
    testutil::EngineContext ctx;
    StandInReviewService review;
    review.launchReviewFlow({"flow"}, [] {});
    ctx.frame();
    for (const char* part : {"review submit", "review star", "review not now"})
        expectReachable(ctx.scene(), ctx.scene().find(part));
    const engine::Rect title = onScreen(ctx.scene().find("title")), safe = GetParam().safe;
    EXPECT_LE(title.y + title.height, safe.y + safe.height) << "the sheet's title shows";
}

TEST_P(OverlayLayoutTest, AFullScreenAdvertisementFits) {
    testutil::EngineContext ctx;
    auto* view = ctx.scene().createObject("ads")->addComponent<StandInAdView>();
    view->showFullScreen({});
    // The simulation runs half a second past the advertisement's own length before the close
    // button is measured.
    ctx.simulate(StandInAdView::InterstitialSeconds + 0.5);
    expectReachable(ctx.scene(), view->closeButton());
}

// The generator below makes the shape's name the test's suffix. GoogleTest needs these to be
// unique and made of letters, digits and underscores, hence "landscape_notch".
INSTANTIATE_TEST_SUITE_P(
    Phones, OverlayLayoutTest,
    ::testing::Values(Shape{"portrait", 1080, 2340, {0, 100, 1080, 2140}},
                      Shape{"tablet", 1536, 2048, {0, 0, 1536, 2048}},
                      Shape{"landscape", 1830, 824, {0, 0, 1830, 824}},
                      Shape{"landscape_notch", 2340, 1080, {100, 0, 2140, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
