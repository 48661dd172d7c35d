// The one-time hint about pink objects: shown when the first level holding a Save object
// starts (not before), gone after a few seconds, and never shown again once the store says it
// was seen.
#include "game/ui/save_hint.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/render/material.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/core/brick.h"
#include "game/core/flag_ship.h"
#include "game/game_fixture.h"
#include "game/hole/object_detector.h"
#include "game/motion/color_manager.h"
#include "game/themes/color_palette.h"
#include "game/themes/player_options.h"
#include "game/themes/shape_cue.h"
#include "game/themes/theme_controller.h"
#include "platform/overlay_queue.h"

namespace {

// Plays short written levels in a full game context and checks when the hint appears, when it goes
// and what the store remembers of it. A level must be written before `play` names it, and
// simulated time must then pass for the level to start and the hint to react. `hint` searches the
// scene on each call, so no pointer is kept from one play to the next. The overlay queue is shared
// with other cards, which is how the tests make the hint wait and make others wait for it.
constexpr const char* kKillsOnly = "B,0.5@0.5@0.5,-2@0.25@4,0,0;";
// The same kill object as above, followed by an S record for the Save object.
constexpr const char* kWithSave = "B,0.5@0.5@0.5,-2@0.25@4,0,0;S,0.5@0.5@0.5,2@0.25@4,0,1;";

class SaveHintTest : public ::testing::Test {
protected:
    gametest::GameContext game;
    static Velmora_SaveHint* hint() {
        return engine::Engine::current().scene().findObjectOfType<Velmora_SaveHint>();
    }
    // An inactive hint and a fully transparent one both count as hidden. The hint object must
    // exist, since the result of the search is used unchecked.
    static bool visible() {
        return hint()->hint->gameObject().activeInHierarchy() && hint()->hint->alpha > 0;
    }
};

TEST_F(SaveHintTest, TheFirstLevelWithASaveObjectShowsItOnce) {
    game.writeLevel("plain", kKillsOnly);
    game.writeLevel("pink", kWithSave);
    auto& c = game.play("plain,pink");
    game.engine.simulate(1.0);
    ASSERT_TRUE(hint());
    EXPECT_FALSE(visible()) << "no Save object on the first level: no hint yet";
    EXPECT_FALSE(Velmora_FlagShip::GetFlag(Velmora_SaveHint::SeenKey));

    // This is the first level's only kill object, so reporting it to the detector finishes the
    // level and leads on to "pink".
    c.detector->onObjectTriggerEnter.invoke(&c.velmoraLevel->killBricks()[0]->gameObject());
    game.engine.simulate(0.5);  // the next level starts and is signalled
    EXPECT_TRUE(visible()) << "the level with the pink object shows the hint";
    EXPECT_TRUE(Velmora_FlagShip::GetFlag(Velmora_SaveHint::SeenKey)) << "and the store remembers";
    // The flag is kept in the preferences under this prefix. The theme test below writes the same
    // key to make the hint due again.
    EXPECT_EQ(engine::Prefs::getInt("one_shot" + std::string(Velmora_SaveHint::SeenKey), 0), 1);
    game.engine.simulate(Velmora_SaveHint::ShowTime + 1.0);
    EXPECT_FALSE(visible()) << "it goes after a few seconds";

    game.play("pink");  // a later play-through: seen already
    game.engine.simulate(1.0);
    EXPECT_FALSE(visible());
}

TEST_F(SaveHintTest, ALevelThatStartsWithASaveObjectShowsItAtOnce) {
    game.writeLevel("pink", kWithSave);
    game.play("pink");
    game.engine.simulate(0.5);
    EXPECT_TRUE(visible());
}

TEST_F(SaveHintTest, AHintDueUnderACardWaitsForItAndNoCardComesOverIt) {
    game.writeLevel("pink", kWithSave);
    bool card = true;  // a promotion the player opened
    // The queue asks this function whether the card is still up. It captures `card` by reference,
    // so clearing the variable closes the card.
    OverlayQueue::current().opened(OverlayQueue::Kind::Promotion, [&card] { return card; });
    game.play("pink");
    game.engine.simulate(1.0);
    EXPECT_FALSE(visible()) << "not under the card";
    EXPECT_FALSE(Velmora_FlagShip::GetFlag(Velmora_SaveHint::SeenKey)) << "not seen yet";
    card = false;
    game.engine.simulate(0.5);
    EXPECT_TRUE(visible()) << "its turn once the card has gone";
    EXPECT_TRUE(Velmora_FlagShip::GetFlag(Velmora_SaveHint::SeenKey));

    bool promotion = false;  // a review sheet, say (the game's own promotions come and go here)
    // The first function opens the card, and its assignment also returns true to report that it
    // opened. The second tells whether it is still up.
    OverlayQueue::current().request(
        OverlayQueue::Kind::Review, [&promotion] { return promotion = true; },
        [&promotion] { return promotion; });
    game.engine.simulate(1.0);
    EXPECT_FALSE(promotion) << "a card due meanwhile waits for the hint";
    EXPECT_TRUE(visible());
    game.engine.simulate(Velmora_SaveHint::ShowTime + 1.0);
    EXPECT_FALSE(visible());
    EXPECT_TRUE(promotion);
    promotion = false;
}

TEST_F(SaveHintTest, TheBallShowsTheColourAndTheBandOfTheObjectsToAvoidInEveryTheme) {
    const engine::Color pink = Velmora_ColorManager::Color("ff1c7d");
    for (int theme : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(theme);
        engine::Prefs::setInt("theme_key", theme);
        // The flag is cleared on every pass, or the hint would show for the first theme only. The
        // palette is marked stale so that it picks up the theme just stored.
        engine::Prefs::setInt("one_shot" + std::string(Velmora_SaveHint::SeenKey), 0);
        Velmroa_ColorPalette::_needRefresh = true;
        game.writeLevel("pink", kWithSave);
        game.play("pink");
        game.engine.simulate(0.5);
        ASSERT_TRUE(visible());
        const auto save =
            Velmroa_ColorPalette::Instance->GetMaterial(Velmora_ObjectColor::SaveColor);
        const engine::Color shown = hint()->swatch->color();
        // The swatch takes red, green and blue from the material but is fully opaque whatever the
        // material's alpha.
        EXPECT_EQ(shown, (engine::Color{save->color().r, save->color().g, save->color().b, 1}));
        EXPECT_EQ(shown, pink) << "a theme changes the scenery, not what to avoid";
        // The colour-free band, the one the objects wear, unless the player turned it off.
        const bool cue = theme != 3;
        // Theme 3 is the one run with the cue off, so both outcomes are covered. The preference
        // changes while the hint is already up, so the swatch has to be painted again before its
        // texture is read.
        engine::Prefs::setInt(Velmora_PlayerOptions::ShapeCueKey, cue ? 1 : 0);
        hint()->paintSwatch();
        EXPECT_EQ(hint()->swatch->texture, cue ? Velmora_ShapeCue::band() : nullptr);
        // Removing the key lets the next theme start from the default again.
        engine::Prefs::deleteKey(Velmora_PlayerOptions::ShapeCueKey);
    }
    engine::Prefs::setInt("theme_key", 0);
}

}  // namespace
