// The comfort switches' stored defaults, the device's reduced-motion wish, and the Save
// material's band following the shape-cue switch.
#include "game/themes/player_options.h"

#include <gtest/gtest.h>

#include "engine/app/platform.h"
#include "engine/core/engine.h"
#include "engine/prefs/preferences.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "game/game_fixture.h"
#include "game/themes/color_palette.h"
#include "game/themes/shape_cue.h"

namespace {

// A headless port whose device asks for reduced motion, as a browser with the setting does.
class CalmPlatform : public engine::HeadlessPlatform {
public:
    bool prefersReducedMotion() const override { return true; }
};

TEST(PlayerOptions, ReduceMotionFollowsTheDeviceUntilThePlayerChooses) {
    struct Case {
        bool deviceAsks;
        int stored;  // -1: nothing stored
        bool expected;
    };
    // The first two rows store nothing, so the device decides. The last two store the opposite of
    // the device's wish, and the stored choice wins.
    const Case cases[] = {
        {false, -1, false},
        {true, -1, true},
        {true, 0, false},
        {false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceAsks) + " " + std::to_string(c.stored));
        std::unique_ptr<engine::Platform> port;
        if (c.deviceAsks)
            port = std::make_unique<CalmPlatform>();
        else
            port = std::make_unique<engine::HeadlessPlatform>();
        // The engine takes the port over, so the device's answer has to be settled before the
        // engine is built.
        engine::Engine engine(std::move(port), engine::Engine::Options{});
        if (c.stored >= 0) engine::Prefs::setInt(Velmora_PlayerOptions::ReduceMotionKey, c.stored);
        EXPECT_EQ(Velmora_PlayerOptions::reduceMotion(), c.expected);
        EXPECT_TRUE(Velmora_PlayerOptions::shapeCue()) << "the shape cue is on by default";
    }
}

TEST(ShapeCue, TheSaveMaterialCarriesTheBandWhileTheSwitchIsOn) {
    gametest::HoleContext ctx;
    std::vector<std::shared_ptr<engine::Material>> slots;
    // One material for each palette slot, indexed by Velmora_ObjectColor.
    for (int i = 0; i < 7; ++i) slots.push_back(engine::Material::create());
    engine::GameObject* o = ctx.object("palette");
    ctx.build<Velmroa_ColorPalette>(o, [&](Velmroa_ColorPalette& p) { p.objectMaterials = slots; });
    // The cue sits on the palette's own object, and the frame below starts it before the slots are
    // examined.
    o->addComponent<Velmora_ShapeCue>();
    ctx.frame();
    const auto& save = slots[std::size_t(Velmora_ObjectColor::SaveColor)];
    // Compared by pointer: the material must carry the one shared band texture, not a copy that
    // looks like it.
    EXPECT_EQ(save->mainTexture, Velmora_ShapeCue::band());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i == std::size_t(Velmora_ObjectColor::SaveColor)) continue;
        EXPECT_EQ(slots[i]->mainTexture, nullptr) << "slot " << i << " keeps its plain colour";
    }
    // The material is checked with no frame in between, so the switch must act at once as well as
    // store its value.
    Velmora_PlayerOptions::setShapeCue(false);
    EXPECT_EQ(save->mainTexture, nullptr);
    EXPECT_EQ(engine::Prefs::getInt(Velmora_PlayerOptions::ShapeCueKey, -1), 0);
    Velmora_PlayerOptions::setShapeCue(true);
    // Switching back on must restore the same texture, which shows that switching off only
    // detached it.
    EXPECT_EQ(save->mainTexture, Velmora_ShapeCue::band());
}

TEST(ShapeCue, TheStripesAreDarkAndTheGapsBetweenThemLight) {
    const auto& band = Velmora_ShapeCue::band();
    // Takes a height from 0 up to, but not including, 1 and reads the red channel in the first
    // column. With a height of 64, 0.5 would read row 32; a value of 1 would fall just past the
    // last row.
    auto shade = [&](float v) { return band->getPixel(0, int(v * float(band->height()))).r; };
    // The samples alternate up the texture: three stripes near 0.15, 0.5 and 0.85, with light gaps
    // between them and at both ends. The wide space between the limits 0.3 and 0.95 demands a
    // strong difference in brightness, not just in hue.
    for (float v : {0.15f, 0.5f, 0.85f}) EXPECT_LT(shade(v), 0.3f) << v;
    for (float v : {0.02f, 0.32f, 0.68f, 0.97f}) EXPECT_GT(shade(v), 0.95f) << v;
}

}  // namespace
