/*
 * Checks how the texture offsets of the platform and road materials follow the hole, so that the
 * cut-out drawn by them stays under it. A rig builds two platforms, a palette, a hole and the
 * offset component; a test raises the controller's events by hand, moves the hole, runs a frame
 * and reads the offsets back from the shared materials. A new-game or next-level event has to come
 * before the platform's offset moves at all. The same events are followed through a level change,
 * its advertisement request and the colours of both modes.
 */
#include "game/hole/hole_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "game/game_fixture.h"
#include "game/motion/color_manager.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "game/themes/color_palette.h"

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float Gap = Velmora_GameController::LevelGap;

// The cut-out over two platforms of half width 1.28 and half length 2.4, with the palette whose
// dark slot colours the platform.
struct OffsetRig {
    // Declared first, so the engine exists before the materials below are created and is torn down
    // after the rig has let go of them.
    gametest::HoleContext ctx;
    std::vector<std::shared_ptr<engine::Material>> slots;
    Velmroa_ColorPalette* palette = nullptr;
    std::shared_ptr<engine::Material> platformMaterial =
        engine::Material::create(engine::Color::white(), "platform");
    std::shared_ptr<engine::Material> roadMaterial =
        engine::Material::create(engine::Color::white(), "road");
    gametest::PlatformParts first, second;
    engine::Transform* hole = nullptr;
    Velmora_HoleOffset* offset = nullptr;

    OffsetRig() {
        for (int i = 0; i < 7; ++i) slots.push_back(engine::Material::create());
        // The flag belongs to the class and outlives a rig, so each rig raises it again before its
        // own palette is built.
        Velmroa_ColorPalette::_needRefresh = true;
        palette = ctx.build<Velmroa_ColorPalette>(
            ctx.object("palette"), [&](Velmroa_ColorPalette& p) { p.objectMaterials = slots; });
        first = ctx.platform(0);
        second = ctx.platform(Gap);
        hole = &ctx.object("hole", Vec3(0, 0.05f, 0))->transform();
        offset =
            ctx.build<Velmora_HoleOffset>(ctx.object("hole offset"), [&](Velmora_HoleOffset& o) {
                o.platformMaterial = platformMaterial;
                o.roadMaterial = roadMaterial;
                o.hole = hole;
            });
        // Gives the new components their first frame before a test raises events or moves the
        // hole.
        ctx.frame();
    }

    Vec2 platformOffset() const { return platformMaterial->getTextureOffset("_MainTex"); }
    Vec2 roadOffset() const { return roadMaterial->getTextureOffset("_MainTex"); }
    // The offsets are worked out during a frame, so the hole's new place shows in the materials
    // only after one has run.
    void holeAt(float x, float z) {
        hole->setPosition(Vec3(x, 0.05f, z));
        ctx.frame();
    }
};

// Keeps only the lines that mention an offset, in order, so that unrelated logging cannot upset an
// exact comparison.
std::vector<std::string> offsetLines(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
        if (line.find("offset") != std::string::npos) out.push_back(line);
    return out;
}

constexpr float CentreY = 0.25057005f;  // 0.4437618 / 0.8861682 × 0.4185 + 0.041

TEST(HoleOffset, TheCutOutFollowsTheHoleAcrossThePlatformInPlay) {
    struct Case {
        const char* name;
        bool secondPlatform;
        float x, z;
        Vec2 platform;
        float road;
    };
    // Each offset is linear in the hole's distance from the current platform's centre. From centre
    // to right edge x falls by 0.23699718, so halfway, at 0.64 of 1.28, it is 0.2505 - 0.11849859
    // = 0.13200141. The road's x stays at 0.232 and only its y follows z. The next platform's
    // centre gives the same numbers as the first one's, since distances are not taken from the
    // world origin.
    const Case cases[] = {
        {"centre", false, 0, 0, {0.2505f, CentreY}, -0.26502781f},
        {"right edge", false, 1.28f, 0, {0.01350282f, CentreY}, -0.26502781f},
        {"near left corner", false, -1.28f, -2.4f, {0.48749718f, 0.48669904f}, -0.04073566f},
        {"halfway to the far right", false, 0.64f, 1.2f, {0.13200141f, 0.13250556f}, -0.37717388f},
        {"centre of the next platform", true, 0, Gap, {0.2505f, CentreY}, -0.26502781f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the materials and the current level of one case out of the
        // next.
        OffsetRig rig;
        rig.ctx.controller->onNewGame.invoke(c.secondPlatform ? rig.second.level : rig.first.level);
        rig.holeAt(c.x, c.z);
        EXPECT_NEAR(rig.platformOffset().x, c.platform.x, 1e-5f);
        EXPECT_NEAR(rig.platformOffset().y, c.platform.y, 1e-5f);
        EXPECT_FLOAT_EQ(rig.roadOffset().x, 0.232f);
        EXPECT_NEAR(rig.roadOffset().y, c.road, 1e-5f);
    }
}

TEST(HoleOffset, BeforeAnyLevelTheRoadWaitsAtItsStartAndThePlatformIsLeftAlone) {
    OffsetRig rig;
    // The hole is moved off centre on purpose: without a level there is no platform to measure it
    // against, so neither offset may react.
    rig.holeAt(0.5f, 0.5f);
    EXPECT_EQ(rig.roadOffset(), Vec2(0, -0.37f));
    EXPECT_EQ(rig.platformOffset(), Vec2(0, 0));
}

// After a clear the hole slides from where it was, through the gate and along the road, onto the
// next platform: all the way, the platform's cut-out stays under it on the platform it is over.
TEST(HoleOffset, ThroughALevelChangeTheCutOutStaysUnderTheHoleOnThePlatformItIsOver) {
    const float topEdge = 2.1f, startSpot = Gap - 2.4f + 0.84f;
    // Where the cut-out stands for the hole at a place on the first platform during play.
    auto inPlay = [](float x, float z, gametest::PlatformParts OffsetRig::*which) {
        // This rig is gone before the next one is built, so two contexts never live side by side;
        // only the offset is handed back, by value.
        OffsetRig rig;
        rig.ctx.controller->onNewGame.invoke((rig.*which).level);
        rig.holeAt(x, z);
        return rig.platformOffset();
    };
    const Vec2 atTop = inPlay(0.6f, topEdge, &OffsetRig::first);
    const Vec2 atStart = inPlay(0, startSpot, &OffsetRig::second);

    OffsetRig rig;
    rig.ctx.controller->onNewGame.invoke(rig.first.level);
    rig.holeAt(0.6f, topEdge);
    engine::LogCapture log;
    rig.ctx.controller->onNextLevel.invoke(rig.second.level);
    EXPECT_EQ(offsetLines(log), std::vector<std::string>{"set offset"});
    // The origin and half extents already describe the next platform right after the event,
    // although the hole is still over the cleared one. The origin's y holds a world z.
    EXPECT_NEAR(rig.offset->origin().y, Gap, 1e-5f);
    EXPECT_NEAR(rig.offset->size().x, 1.28f, 1e-5f);
    EXPECT_NEAR(rig.offset->size().y, 2.4f, 1e-5f);
    // The hole has not moved, so the cut-out must be where it was in play, even though the
    // component now measures from the other platform.
    rig.holeAt(0.6f, topEdge);
    EXPECT_NEAR(rig.platformOffset().x, atTop.x, 1e-5f);
    EXPECT_NEAR(rig.platformOffset().y, atTop.y, 1e-5f) << "the cleared platform keeps the hole";
    rig.holeAt(0, startSpot);
    EXPECT_NEAR(rig.platformOffset().x, atStart.x, 1e-5f);
    EXPECT_NEAR(rig.platformOffset().y, atStart.y, 1e-5f) << "no shift beside the hole";
    // Long enough for the level change to end, which the second log line confirms. The hole stands
    // still meanwhile, so a different offset could only come from the switch back to normal play.
    rig.ctx.simulate(2.6);
    EXPECT_NEAR(rig.platformOffset().y, atStart.y, 1e-5f) << "nor a jump when the change ends";
    EXPECT_EQ(offsetLines(log), (std::vector<std::string>{"set offset", "delete offset"}));
}

TEST(HoleOffset, EachLevelChangeAsksForOneInterstitial3_535SecondsLater) {
    FakeServices services;
    OffsetRig rig;
    AdManager* front = rig.ctx.object("ads")->addComponent<AdManager>();
    rig.ctx.simulate(0.05);  // the front starts with its SDK adapter
    front->setInterval(0);   // every request may show one
    rig.ctx.controller->onNewGame.invoke(rig.first.level);
    rig.ctx.controller->onNextLevel.invoke(rig.second.level);
    rig.ctx.simulate(3.5);
    EXPECT_EQ(services.ads.interstitials, 0);
    // Together the two runs bracket the delay: nothing after 3.5 s, one request by 3.6 s. The
    // new-game event came at the same moment, so a request of its own with that delay would make
    // two.
    rig.ctx.simulate(0.1);
    EXPECT_EQ(services.ads.interstitials, 1);
    rig.ctx.controller->onNextLevel.invoke(rig.first.level);
    rig.ctx.simulate(5);
    EXPECT_EQ(services.ads.interstitials, 2);
}

TEST(HoleOffset, PlatformAndRoadTakeTheDarkSlotInNormalModeAndNearBlackInBonusMode) {
    {
        OffsetRig rig;
        EXPECT_EQ(rig.platformMaterial->color(), Velmora_ColorManager::Color("ffc301"));
        EXPECT_EQ(rig.roadMaterial->color(), Velmora_ColorManager::Color("ffc301"));
        // The third of the five theme colours is the one both materials take, and they must change
        // at once, without a frame in between.
        rig.palette->customTheme("ffffff,000000,123456,ffffff,ffffff");
        EXPECT_EQ(rig.platformMaterial->color(), Velmora_ColorManager::Color("123456"));
        EXPECT_EQ(rig.roadMaterial->color(), Velmora_ColorManager::Color("123456"));
    }
    {
        // The mode is set before the rig is built, so the colour chosen at start-up is tested as
        // well as the one after a theme change.
        Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
        OffsetRig rig;
        EXPECT_EQ(rig.platformMaterial->color(), Velmora_ColorManager::Color("080808"));
        rig.palette->customTheme("ffffff,000000,123456,ffffff,ffffff");
        EXPECT_EQ(rig.platformMaterial->color(), Velmora_ColorManager::Color("080808"));
        EXPECT_EQ(rig.roadMaterial->color(), Velmora_ColorManager::Color("080808"));
    }
}

TEST(HoleOffset, APlatformWithoutSizeIsReportedAndLeavesTheTexturesWhereTheyWere) {
    OffsetRig rig;
    rig.ctx.controller->onNewGame.invoke(rig.first.level);
    rig.holeAt(0, 0);
    const Vec2 before = rig.platformOffset();
    // With the right marker on the centre the half width is 0, and dividing by it would give an
    // infinity or NaN as an offset. It is moved before the event, which is when the new size is
    // taken.
    rig.second.platform->right->setPosition(Vec3(0, 0, Gap));  // a platform of no width
    engine::LogCapture log;
    rig.ctx.controller->onNextLevel.invoke(rig.second.level);
    rig.holeAt(0.3f, Gap);
    EXPECT_TRUE(log.contains("zero side"));
    EXPECT_EQ(rig.platformOffset(), before);
    EXPECT_FALSE(std::isnan(rig.roadOffset().y));
}

}  // namespace
