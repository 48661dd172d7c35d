/*
 * Checks how a comma-separated text of hex colours becomes a palette. Five entries fill seven
 * colours, and the game mode, read at construction, can replace the hole's. The number of entries
 * is judged before their content, so a short text gives the default palette while a bad entry
 * among the first five throws.
 */
#include "game/themes/palette.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/core/game_config.h"
#include "game/motion/color_manager.h"

namespace {

// Expected values go through the game's own hex reader, so the tests check which entry lands in
// which colour.
engine::Color hex(const char* text) {
    return Velmora_ColorManager::Color(text);
}

// The second entry serves both kill and door, the third both dark and hole.
TEST(PaletteTest, FiveEntriesNameSevenColours) {
    const Velmora_Palette p("111111,222222,333333,444444,555555");
    EXPECT_EQ(p.saveColor, hex("111111"));
    EXPECT_EQ(p.killColor, hex("222222"));
    EXPECT_EQ(p.doorColor, hex("222222"));
    EXPECT_EQ(p.darkColor, hex("333333"));
    EXPECT_EQ(p.holeColor, hex("333333"));
    EXPECT_EQ(p.lightColor, hex("444444"));
    EXPECT_EQ(p.waterColor, hex("555555"));
}

TEST(PaletteTest, BonusModeDarkensOnlyTheHole) {
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    const Velmora_Palette p("111111,222222,333333,444444,555555");
    // Bonus mode gives the hole a fixed colour of its own, while darkColor keeps the third entry
    // they otherwise share.
    EXPECT_EQ(p.holeColor, hex("353535"));
    EXPECT_EQ(p.darkColor, hex("333333"));
}

TEST(PaletteTest, ShortTextsReadAsTheDefaultPaletteLongOnesAreCut) {
    const Velmora_Palette standard(Velmora_Palette::DefaultPalette);
    struct Case {
        const char* text;
        bool isDefault;
    };
    const Case cases[] = {
        {"", true},
        {"111111,222222,333333,444444", true},
        {"zz,zz,zz,zz", true},  // too few to be read at all
        {"111111,222222,333333,444444,555555,nothex", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Velmora_Palette p(c.text);
        if (c.isDefault) {
            EXPECT_EQ(p.saveColor, standard.saveColor);
            EXPECT_EQ(p.waterColor, standard.waterColor);
        } else {
            // The sixth entry is never parsed; if it were, nothext would throw as the malformed
            // entries below do.
            EXPECT_EQ(p.saveColor, hex("111111"));
            EXPECT_EQ(p.waterColor, hex("555555"));
        }
    }
    EXPECT_EQ(standard.saveColor, engine::Color(1, 1, 1, 1));
    EXPECT_EQ(standard.killColor, hex("ff1c7d"));
}

TEST(PaletteTest, AMalformedEntryBuildsNothing) {
    for (const char* text : {"111111,222222,3g3333,444444,555555", "111111,222222,333333,444444,55",
                             "111111, 222222,333333,444444,555555"}) {
        SCOPED_TRACE(text);
        // Each text has five entries, so the default does not step in: one has a letter that is no
        // hex digit, one a last entry of two digits, one a leading space.
        EXPECT_THROW(Velmora_Palette{text}, std::invalid_argument);
    }
}

}  // namespace
