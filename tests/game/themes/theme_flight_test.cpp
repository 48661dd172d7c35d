// The camera drone with the game's themed background piece: with a theme other than the default
// every flight clones the piece one flight ahead, and the clone shows the theme in force.
#include <gtest/gtest.h>

#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "game/game_fixture.h"
#include "game/motion/drone.h"
#include "game/themes/theme_controller.h"
#include "game/themes/themed_object.h"
#include "scenes/theme_scenery.h"

namespace {

using engine::Vec3;
// Used in two places: the platforms are built this far apart, and the clone must stand this far
// beyond the original in z.
constexpr float Gap = Velmora_GameController::LevelGap;

// Gives the index of the one active child, -1 when none is active and -2 when several are. With
// children 1 and 3 active, shown goes -1, 1, -2, and a further active child keeps it at -2, so a
// piece showing two variants at once can never pass for a valid theme.
int shownVariant(const engine::GameObject& piece) {
    int shown = -1;
    for (int i = 0; i < piece.transform().childCount(); ++i)
        if (piece.transform().child(i)->gameObject().activeSelf()) shown = shown == -1 ? i : -2;
    return shown;
}

// Looks at scene roots only, so a piece that has been parented under the camera rig is not listed.
// The ground carries the same component and is left out by name.
std::vector<engine::GameObject*> backgrounds(engine::Scene& s) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* root : s.roots())
        if (root->getComponent<Velmora_ThemedObject>() && root->name != "ground")
            out.push_back(root);
    return out;
}

struct FlightRig {
    gametest::HoleContext ctx;
    engine::GameObject* rig = nullptr;
    gametest::PlatformParts platforms[2];
    Velmora_ThemeController* themes = nullptr;
    engine::GameObject* bg = nullptr;

    explicit FlightRig(int stored) {
        // The theme is stored before the theme controller is built below, so the whole rig comes
        // up in that theme.
        engine::Prefs::setInt("theme_key", stored);
        rig = ctx.object("camera");
        engine::GameObject* eye = ctx.object("main camera", Vec3(0, 4, -2.2f), &rig->transform());
        ctx.build<engine::Camera>(eye, [](engine::Camera& c) { c.isMainCamera = true; });
        for (int i = 0; i < 2; ++i) platforms[i] = ctx.platform(Gap * float(i));
        themes = ctx.build<Velmora_ThemeController>(ctx.object("themes"));
        bg = ctx.scene().instantiate(scenes::backgroundTemplate());
        engine::GameObject* defaultbg = ctx.object("defaultbg");
        ctx.build<Velmora_Drone>(ctx.object("drone"), [&](Velmora_Drone& d) {
            d.camera = rig;
            d.camHolder = ctx.object("holder");
            d.bg = bg;
            d.defaultbg = defaultbg;
        });
        ctx.frame();
        // The start of the game is signalled by hand with the first platform's level; the tests
        // then signal onNextLevel with the second one to start a flight.
        ctx.controller->onNewGame.invoke(platforms[0].level);
    }
};

TEST(ThemedFlight, EachFlightClonesTheThemedBackgroundOneFlightAhead) {
    FlightRig r(int(Velmora_Theme::Space));
    EXPECT_EQ(shownVariant(*r.bg), 1) << "the piece is built in the stored theme";
    EXPECT_EQ(r.bg->transform().parent(), nullptr) << "not carried: it is cloned";
    r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
    r.ctx.simulate(1.1);
    const auto pieces = backgrounds(r.ctx.scene());
    ASSERT_EQ(pieces.size(), 2u);
    // The order of the scene roots is not relied on: whichever piece is not the original is the
    // clone.
    engine::GameObject* clone = pieces[0] == r.bg ? pieces[1] : pieces[0];
    EXPECT_NEAR(clone->transform().position().z - r.bg->transform().position().z, Gap, 1e-3f);
    EXPECT_EQ(shownVariant(*clone), 1);
    // A theme chosen during play shows on both pieces, and the next clone is built in it.
    r.themes->changeTheme(Velmora_Theme::City);
    EXPECT_EQ(shownVariant(*clone), 4);
    EXPECT_EQ(shownVariant(*r.bg), 4);
}

TEST(ThemedFlight, TheDefaultThemeCarriesTheBackgroundAndClonesNothing) {
    FlightRig r(int(Velmora_Theme::Default));
    // In the default theme the piece becomes a child of the rig, where the themed case expects no
    // parent at all.
    EXPECT_EQ(r.bg->transform().parent(), &r.rig->transform());
    r.ctx.controller->onNextLevel.invoke(r.platforms[1].level);
    r.ctx.simulate(3.2);
    // An empty list rules out a clone as well as a detached original, because either would be a
    // scene root.
    EXPECT_TRUE(backgrounds(r.ctx.scene()).empty()) << "the one piece rides under the rig";
    EXPECT_EQ(shownVariant(*r.bg), 0);
}

}  // namespace
