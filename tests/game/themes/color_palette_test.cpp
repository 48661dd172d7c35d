/*
 * Checks which colour each shared slot material carries once the palette has run, in normal play
 * and in bonus chains, and how objects take those materials up. PaletteRig sets the mode and the
 * pending-refresh flag, builds a palette over grey materials and runs one frame; the tests then
 * read the materials back, so a slot that is still grey was never written. Mode, flag and current
 * theme are statics that outlive a scene, so they have to be set before the palette starts. The
 * later tests drive the palette through the theme controller's events instead of calling it
 * directly.
 */
#include "game/themes/color_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/common/theme.h"
#include "game/game_fixture.h"
#include "game/motion/color_manager.h"
#include "game/themes/colored_object.h"
#include "game/themes/palette.h"
#include "game/themes/set_color.h"
#include "game/themes/theme_controller.h"

namespace {

using engine::Color;

// Expected colours go through the game's own parser, so they can be compared exactly with what the
// palette wrote.
Color hex(const char* text) {
    return Velmora_ColorManager::Color(text);
}
// A grey of 0.5 lies between the 8-bit steps 127/255 and 128/255, so a six-digit hex colour cannot
// be mistaken for it.
const Color Unpainted{0.5f, 0.5f, 0.5f, 1};

// The palette of the game scene with its seven slot materials, water and default background,
// every one unpainted until the palette writes it.
struct PaletteRig {
    gametest::HoleContext ctx;
    std::vector<std::shared_ptr<engine::Material>> slots;
    std::shared_ptr<engine::Material> water = engine::Material::create(Unpainted, "water");
    std::shared_ptr<engine::Material> defaultBG = engine::Material::create(Unpainted, "default bg");
    Velmroa_ColorPalette* palette = nullptr;
    int themeChanges = 0;

    // The two statics are written first because the palette reads them as it starts. The listener
    // is added before the frame, so themeChanges would also count an announcement made during that
    // frame. When the constructor returns, the start-up painting is done.
    explicit PaletteRig(bool refreshPending, Velmora_GameMode mode = Velmora_GameMode::Normal,
                        int slotCount = 7) {
        Velmora_GameConfig::Mode = mode;
        Velmroa_ColorPalette::_needRefresh = refreshPending;
        for (int i = 0; i < slotCount; ++i) slots.push_back(engine::Material::create(Unpainted));
        palette =
            ctx.build<Velmroa_ColorPalette>(ctx.object("palette"), [&](Velmroa_ColorPalette& p) {
                p.objectMaterials = slots;
                p.water = water;
                p.defaultBG = defaultBG;
            });
        palette->onThemeChanged.add([this] { ++themeChanges; });
        ctx.frame();
    }

    // The enum value is the index into slots, so a rig built with fewer than seven materials may
    // only be asked for the slots it has.
    Color slot(Velmora_ObjectColor c) const { return slots[std::size_t(c)]->color(); }
};

using S = Velmora_ObjectColor;

// Seven slots show five different colours: the door repeats the save colour and the hole repeats
// the dark one. The water colour also goes to two materials outside the slots, the water and the
// default background.
TEST(ColorPalette, NormalModeShowsTheDefaultPaletteWithTheFirstTwoEntriesCrossed) {
    struct Case {
        S slot;
        const char* colour;
    };
    const Case cases[] = {
        {S::SaveColor, "ff1c7d"},  {S::KillColor, "ffffff"}, {S::DarkColor, "ffc301"},
        {S::LightColor, "fff310"}, {S::DoorColor, "ff1c7d"}, {S::WaterColor, "7cc8ff"},
        {S::HoleColor, "ffc301"},
    };
    PaletteRig rig(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.slot));
        EXPECT_EQ(rig.slot(c.slot), hex(c.colour));
    }
    EXPECT_EQ(rig.water->color(), hex("7cc8ff"));
    EXPECT_EQ(rig.defaultBG->color(), hex("7cc8ff"));
    // Painting uses up the pending refresh, so the next scene keeps these colours unless something
    // sets the flag again.
    EXPECT_FALSE(Velmroa_ColorPalette::_needRefresh);
    EXPECT_EQ(rig.themeChanges, 0);  // start-up recolours without announcing a theme change
}

TEST(ColorPalette, BonusModeAppliesTheBonusRowAndItsFixedDoorAndHoleColours) {
    PaletteRig rig(true, Velmora_GameMode::Bonus);
    // The colour cycle's first step has already fixed the door and hole slots.
    EXPECT_EQ(rig.slot(S::DoorColor), hex("FFCB06"));
    EXPECT_EQ(rig.slot(S::HoleColor), hex("6C6C6C"));
    rig.palette->refreshTheme();  // the bonus row as it stands before the cycle's overrides
    struct Case {
        S slot;
        const char* colour;
    };
    const Case cases[] = {
        {S::SaveColor, "ff2424"},  {S::KillColor, "ffec06"}, {S::DarkColor, "080808"},
        {S::LightColor, "080808"}, {S::DoorColor, "ff2424"}, {S::WaterColor, "504f52"},
        {S::HoleColor, "353535"},
    };
    // No frame may run between refreshTheme() and these reads, or the cycle would write its own
    // light, door and hole colours over the row.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.slot));
        EXPECT_EQ(rig.slot(c.slot), hex(c.colour));
    }
    EXPECT_EQ(rig.water->color(), hex("504f52"));
    // In bonus mode the first row of the palette list is the bonus row, not the default one.
    EXPECT_EQ(rig.palette->themePalettes()[0], std::string(Velmroa_ColorPalette::BonusPalette));
}

TEST(ColorPalette, TheBonusCycleRunsTheLightSlotRoundTheColourWheelOnRealTime) {
    for (const bool refreshPending : {true, false}) {
        SCOPED_TRACE(refreshPending);
        PaletteRig rig(refreshPending, Velmora_GameMode::Bonus);
        for (int i = 0; i < 5; ++i) {
            rig.ctx.frame();
            // The three channels are sine waves of twice the real time, shifted by about a third
            // of a turn each and moved from -1..1 into 0..1. At time 0 that gives red 0.5, green
            // about 0.94 and blue about 0.08.
            const float t = 2 * engine::Time::realtimeSinceStartup();
            const Color light = rig.slot(S::LightColor);
            EXPECT_NEAR(light.r, (std::sin(t) + 1) / 2, 1e-4f);
            EXPECT_NEAR(light.g, (std::sin(t + 0.66f * 3.14159265f) + 1) / 2, 1e-4f);
            EXPECT_NEAR(light.b, (std::sin(t + 1.32f * 3.14159265f) + 1) / 2, 1e-4f);
            EXPECT_EQ(light.a, 1);
        }
        // Without a pending refresh the previous scene's colours stay, apart from the cycle.
        EXPECT_EQ(rig.slot(S::KillColor) == Unpainted, !refreshPending);
    }
}

// changeTheme() respects the flag: with the default theme and nothing pending it paints nothing,
// yet still announces. refreshTheme() paints whatever the flag says, which is why the kill slot
// turns white only at the end.
TEST(ColorPalette, WithoutAPendingRefreshTheDefaultThemeKeepsThePreviousColours) {
    PaletteRig rig(false);
    for (const auto& m : rig.slots) EXPECT_EQ(m->color(), Unpainted);
    EXPECT_EQ(rig.water->color(), Unpainted);
    rig.palette->changeTheme();  // the shop's selection: nothing to redo, but listeners hear of it
    EXPECT_EQ(rig.slot(S::KillColor), Unpainted);
    EXPECT_EQ(rig.themeChanges, 1);
    rig.palette->refreshTheme();
    EXPECT_EQ(rig.slot(S::KillColor), hex("ffffff"));
}

TEST(ColorPalette, AWonChainOrTheShopMarksTheNextSceneForRecolouring) {
    PaletteRig rig(false);
    rig.ctx.controller->onGameWin.invoke();
    EXPECT_TRUE(Velmroa_ColorPalette::_needRefresh);
    // Handling a theme change paints, clears the flag that the win has just set, and announces
    // once. prepareRefrash() then only sets the flag again, leaving the painting to a later
    // palette.
    rig.palette->handleThemeChanged(int(Velmora_Theme::Candy));
    EXPECT_FALSE(Velmroa_ColorPalette::_needRefresh);
    EXPECT_EQ(rig.slot(S::KillColor), hex("ffffff"));
    EXPECT_EQ(rig.themeChanges, 1);
    Velmroa_ColorPalette::prepareRefrash();
    EXPECT_TRUE(Velmroa_ColorPalette::_needRefresh);
}

TEST(ColorPalette, CustomPalettesApplyFiveEntriesAndAnnounceTheChange) {
    struct Case {
        const char* text;
        const char* kill;  // entry 0, shown on slot 1
        const char* water;
    };
    // The leading # is optional and a sixth entry is ignored. Four entries are too few, so the
    // default palette is shown instead, and that counts as a theme change too.
    const Case cases[] = {
        {"111111,222222,333333,444444,555555", "111111", "555555"},
        {"#111111,#222222,#333333,#444444,#555555,#666666", "111111", "555555"},
        {"111111,222222,333333,444444", "ffffff", "7cc8ff"},  // too short: the default palette
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PaletteRig rig(false);
        rig.palette->customTheme(c.text);
        EXPECT_EQ(rig.slot(S::KillColor), hex(c.kill));
        EXPECT_EQ(rig.slot(S::WaterColor), hex(c.water));
        EXPECT_EQ(rig.defaultBG->color(), hex(c.water));
        EXPECT_EQ(rig.themeChanges, 1);
    }
}

// The first two entries are valid, but the third holds an x. The kill slot must still show the
// default white, so entries may not be applied one by one as they are read. Unlike a row that is
// too short, a malformed one does not fall back to the default and is not announced.
TEST(ColorPalette, AMalformedCustomEntryChangesNothingAndSaysWhy) {
    PaletteRig rig(true);
    const Velmora_Palette applied = rig.palette->velmoraPalette;
    engine::LogCapture log;
    rig.palette->customTheme("111111,222222,33x333,444444,555555");
    EXPECT_EQ(rig.slot(S::KillColor), hex("ffffff"));
    EXPECT_EQ(rig.palette->velmoraPalette.saveColor, applied.saveColor);
    EXPECT_EQ(rig.themeChanges, 0);
    EXPECT_TRUE(log.contains("is not a palette"));
}

TEST(ColorPalette, MissingSlotMaterialsAreReportedAndTheRestRecoloured) {
    // The capture starts before the rig because the missing slots are reported while the rig is
    // being set up.
    engine::LogCapture log;
    PaletteRig rig(true, Velmora_GameMode::Normal, 3);
    // With three materials only slots 0 to 2 exist. The dark slot is the last of them and is still
    // painted, while the hole slot, number 6, gives null.
    EXPECT_EQ(rig.slot(S::DarkColor), hex("ffc301"));
    EXPECT_EQ(rig.water->color(), hex("7cc8ff"));
    EXPECT_EQ(rig.palette->GetMaterial(S::HoleColor), nullptr);
    EXPECT_TRUE(log.contains("no material for slot 6"));
}

TEST(ColorPalette, ThePlatformSlotOfTheCornerBallsNeverSharesTheKillOrSaveColour) {
    Velmroa_ColorPalette rows;
    // Row 0 depends on the mode, so the default palette is put in by name and the loop takes the
    // other rows from 1 on.
    std::vector<std::string> palettes{std::string(Velmora_Palette::DefaultPalette)};
    for (std::size_t i = 1; i < rows.themePalettes().size(); ++i)
        palettes.push_back(rows.themePalettes()[i]);
    for (const std::string& row : palettes) {
        SCOPED_TRACE(row);
        const Velmora_Palette p(row);
        // Entry 0 paints what is swallowed (the Kill slot), entry 1 what must stay (Save).
        EXPECT_NE(p.darkColor, p.saveColor);
        EXPECT_NE(p.darkColor, p.killColor);
        const engine::Color white{1, 1, 1, 1};
        EXPECT_NE(p.darkColor, white) << "a white ball reads as one to swallow";
    }
}

TEST(ColoredObject, DrawsWithTheSlotMaterialChosenBeforeItsFirstFrame) {
    PaletteRig rig(true);
    auto own = engine::Material::create();
    engine::GameObject* brick = rig.ctx.object("brick");
    auto* renderer = brick->addComponent<engine::MeshRenderer>(nullptr, own);
    auto* colored = brick->addComponent<Velmora_ColoredObject>();
    // The slot may be set after the component is added, because the material is looked up in the
    // first frame. Later changes of color do nothing until setMaterial() is called. The renderer
    // ends up with the slot's own material, not a copy, so repainting the slot recolours the
    // brick.
    colored->color = S::KillColor;  // as the level builder does, after creation
    rig.ctx.frame();
    EXPECT_EQ(renderer->material, rig.slots[1]);
    colored->color = S::DoorColor;
    colored->setMaterial();
    EXPECT_EQ(renderer->material, rig.slots[4]);
}

TEST(ColoredObject, WithoutAPaletteObjectsKeepTheirMaterialsAndOneLineSaysSo) {
    {
        // This scene is torn down before the next one is built. It makes the missing palette worth
        // reporting again even if an earlier test has used up the single warning, so the count of
        // 1 below does not depend on test order.
        PaletteRig withPalette(true);  // a scene with a palette: a later absence is news again
        withPalette.ctx.object("brick")->addComponent<Velmora_ColoredObject>()->setMaterial();
    }
    gametest::HoleContext ctx;
    engine::LogCapture log;
    std::vector<engine::MeshRenderer*> renderers;
    auto own = engine::Material::create();
    // Twenty objects find no palette, yet the log may hold one line about it, not twenty.
    for (int i = 0; i < 20; ++i) {
        engine::GameObject* o = ctx.object("brick");
        renderers.push_back(o->addComponent<engine::MeshRenderer>(nullptr, own));
        o->addComponent<Velmora_ColoredObject>();
    }
    ctx.frame();
    for (engine::MeshRenderer* r : renderers) EXPECT_EQ(r->material, own);
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) {
                                return l.find("no colour palette") != std::string::npos;
                            }),
              1);
}

TEST(SetColor, PaintsTheSharedMaterialForEveryObjectUsingIt) {
    gametest::HoleContext ctx;
    auto shared = engine::Material::create();
    engine::GameObject* painter = ctx.object("painter");
    painter->addComponent<engine::MeshRenderer>(nullptr, shared);
    ctx.build<Velmora_SetColor>(painter,
                                [](Velmora_SetColor& s) { s.color = Color(0.1f, 0.2f, 0.3f, 1); });
    engine::GameObject* other = ctx.object("other");
    auto* otherRenderer = other->addComponent<engine::MeshRenderer>(nullptr, shared);
    ctx.frame();
    // The other object has no colour component; it changes only because both renderers hold the
    // same material.
    EXPECT_EQ(otherRenderer->material->color(), Color(0.1f, 0.2f, 0.3f, 1));
}

}  // namespace

namespace {

// Themes change the scenery, not what the objects mean: every theme shows the default palette in
// normal play and the bonus palette in bonus chains, whatever was shown before.
TEST(ColorPalette, EveryThemeKeepsThePaletteOfTheMode) {
    struct Case {
        Velmora_Theme theme;
        Velmora_GameMode mode;
        const char* kill;  // slot 1 shows entry 0
        const char* save;  // slot 0 shows entry 1
        const char* platform;
    };
    const Case cases[] = {
        {Velmora_Theme::Default, Velmora_GameMode::Normal, "ffffff", "ff1c7d", "ffc301"},
        {Velmora_Theme::Space, Velmora_GameMode::Normal, "ffffff", "ff1c7d", "ffc301"},
        {Velmora_Theme::Candy, Velmora_GameMode::Normal, "ffffff", "ff1c7d", "ffc301"},
        {Velmora_Theme::Ancient, Velmora_GameMode::Normal, "ffffff", "ff1c7d", "ffc301"},
        {Velmora_Theme::City, Velmora_GameMode::Normal, "ffffff", "ff1c7d", "ffc301"},
        {Velmora_Theme::City, Velmora_GameMode::Bonus, "ffec06", "ff2424", "080808"},
        {Velmora_Theme(7), Velmora_GameMode::Normal, "ffffff", "ff1c7d", "ffc301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.theme));
        Velmora_ThemeController::VelmoraTheme = c.theme;
        PaletteRig rig(false, c.mode);
        // Other colours are painted first, so the expected ones can only come from refreshTheme()
        // and not from start-up.
        rig.palette->customTheme("111111,222222,333333,444444,555555");  // something else first
        rig.palette->refreshTheme();
        EXPECT_EQ(rig.slot(S::KillColor), hex(c.kill));
        EXPECT_EQ(rig.slot(S::SaveColor), hex(c.save));
        EXPECT_EQ(rig.slot(S::DarkColor), hex(c.platform));
    }
}

// A scene played in a bought theme, then the default theme chosen in the shop: the default theme
// with no refresh pending keeps the colours in force, so they must be the default palette's.
TEST(ColorPalette, ChoosingTheDefaultThemeAfterPlayingABoughtOneShowsTheDefaultColours) {
    for (const Velmora_Theme bought : {Velmora_Theme::Space, Velmora_Theme::City}) {
        SCOPED_TRACE(int(bought));
        gametest::HoleContext ctx;
        Velmora_ThemeController::SetTheme(bought);
        auto* themes = ctx.build<Velmora_ThemeController>(ctx.object("themes"));
        std::vector<std::shared_ptr<engine::Material>> slots;
        for (int i = 0; i < 7; ++i) slots.push_back(engine::Material::create(Unpainted));
        // The flag makes the first frame paint and is used up by it, as the ASSERT below confirms.
        // The switch to the default theme therefore finds nothing pending and repaints nothing, so
        // the colours checked are those painted under the bought theme.
        Velmroa_ColorPalette::_needRefresh = true;  // a fresh run: the scene paints at start
        ctx.build<Velmroa_ColorPalette>(
            ctx.object("palette"), [&](Velmroa_ColorPalette& p) { p.objectMaterials = slots; });
        ctx.frame();
        ASSERT_EQ(Velmora_ThemeController::VelmoraTheme, bought);
        ASSERT_FALSE(Velmroa_ColorPalette::_needRefresh);
        themes->changeTheme(Velmora_Theme::Default);
        EXPECT_EQ(slots[std::size_t(S::KillColor)]->color(), hex("ffffff"));
        EXPECT_EQ(slots[std::size_t(S::SaveColor)]->color(), hex("ff1c7d"));
        EXPECT_EQ(slots[std::size_t(S::DarkColor)]->color(), hex("ffc301"));
        // The theme is static, so it is put back for the next round and for later tests.
        Velmora_ThemeController::SetTheme(Velmora_Theme::Default);
    }
}

TEST(ColorPalette, AThemeEventRepaintsAndAnnouncesTheNewPalette) {
    PaletteRig rig(false);
    auto* themes = rig.ctx.build<Velmora_ThemeController>(rig.ctx.object("themes"));
    // The rig's own palette ran its first frame before there was a theme controller, so a second
    // one is built after it. Both share the same materials, which lets the rig's slots show what
    // the second palette paints.
    auto* late = rig.ctx.build<Velmroa_ColorPalette>(rig.ctx.object("palette 2"),
                                                     [&](Velmroa_ColorPalette& p) {
                                                         p.objectMaterials = rig.slots;
                                                         p.water = rig.water;
                                                         p.defaultBG = rig.defaultBG;
                                                     });
    int announced = 0;
    late->onThemeChanged.add([&announced] { ++announced; });
    rig.ctx.frame();  // subscribes to the theme controller
    // Set only after the frame, since the start of the second palette would otherwise use the flag
    // up before the theme event arrives.
    Velmroa_ColorPalette::_needRefresh = true;
    themes->changeTheme(Velmora_Theme::Ancient);
    EXPECT_EQ(rig.slot(S::KillColor), hex("ffffff"));
    EXPECT_EQ(rig.slot(S::DarkColor), hex("ffc301"));
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(Velmroa_ColorPalette::_needRefresh);
}

}  // namespace
