/*
 * Checks how a theme change spreads: in normal mode the controller stores the number, updates the
 * static theme, raises its event and paints the camera's sky, and themed scenery shows the child
 * with that number. In Bonus mode the same call stores and raises nothing and falls back to the
 * default theme. ThemeRig sets the static mode and the stored theme before it builds the
 * controller, which reads them at its start. Scenery pieces are built after the rig, so that the
 * controller is there for them to follow.
 */
#include "game/themes/theme_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "game/game_fixture.h"
#include "game/motion/color_manager.h"
#include "game/themes/themed_object.h"

namespace {

using engine::Color;
using T = Velmora_Theme;

const Color Black{0, 0, 0, 1};
// Different from both the black and the Space sky, so a camera that was never painted cannot pass
// as painted.
const Color SceneSky{0.49f, 0.78f, 1, 1};

// A game scene's theme controller with the main camera, two platform backgrounds and a spy on
// the theme event; the log lines are kept to check the fixed wording.
struct ThemeRig {
    gametest::HoleContext ctx;
    engine::Camera* camera = nullptr;
    engine::GameObject* androidBG = nullptr;
    engine::GameObject* iosBG = nullptr;
    Velmora_ThemeController* controller = nullptr;
    std::vector<int> raised;
    // Held by pointer so that capturing can begin at the end of the constructor. Lines logged
    // while the scene starts stay out, and the tests can compare the full list.
    std::unique_ptr<engine::LogCapture> log;

    // A negative `stored` leaves the key unwritten, as on a first run; `listen` decides whether
    // the theme event has a listener.
    explicit ThemeRig(int stored = -1, Velmora_GameMode mode = Velmora_GameMode::Normal,
                      bool listen = true) {
        Velmora_GameConfig::Mode = mode;
        if (stored >= 0) engine::Prefs::setInt("theme_key", stored);
        camera = ctx.build<engine::Camera>(ctx.object("camera"), [](engine::Camera& c) {
            c.isMainCamera = true;
            c.backgroundColor = SceneSky;
        });
        androidBG = ctx.object("androidBG");
        iosBG = ctx.object("iosBG");
        // Both backgrounds start hidden, so one found active was switched on by the controller.
        androidBG->setActive(false);
        iosBG->setActive(false);
        controller = ctx.build<Velmora_ThemeController>(ctx.object("themes"),
                                                        [&](Velmora_ThemeController& c) {
                                                            c.androidBG = androidBG;
                                                            c.iosBG = iosBG;
                                                        });
        // Added once the controller is built, so `raised` holds what later calls to changeTheme()
        // send.
        if (listen) controller->onThemeChanged.add([this](int t) { raised.push_back(t); });
        ctx.frame();
        log = std::make_unique<engine::LogCapture>();
    }
    const std::vector<std::string>& lines() const { return log->lines(); }
    bool has(const std::string& line) const {
        return std::find(lines().begin(), lines().end(), line) != lines().end();
    }
};

TEST(ThemeController, FirstRunIsTheDefaultThemeAndStoresNothing) {
    // The static theme outlives a scene. Starting from City shows that the controller resets it
    // when nothing is stored, instead of keeping the old value.
    Velmora_ThemeController::VelmoraTheme = T::City;  // left over from an earlier scene
    ThemeRig rig;
    EXPECT_EQ(Velmora_ThemeController::VelmoraTheme, T::Default);
    EXPECT_FALSE(engine::Prefs::has("theme_key"));
    EXPECT_EQ(Velmora_ThemeController::Instance, rig.controller);
    // Desktop keeps the other platforms' background and destroys the Android one.
    EXPECT_TRUE(rig.iosBG->activeSelf());
    rig.ctx.frame();
    EXPECT_EQ(rig.ctx.scene().find("androidBG"), nullptr);
}

TEST(ThemeController, ChangeThemeStoresRaisesAndPaintsTheSkyInNormalMode) {
    struct Case {
        T theme;
        Color sky;
    };
    // Space alone among these has a sky of its own; the others turn the camera black.
    for (const Case& c : {Case{T::Space, Velmora_ColorManager::Color("110825")},
                          Case{T::Candy, Black}, Case{T::Default, Black}, Case{T::City, Black}}) {
        // A new rig for each theme starts with an empty event list and log, so both can be
        // compared whole: exactly one event, and the log lines in order with none extra.
        ThemeRig rig;
        rig.controller->changeTheme(c.theme);
        const int value = int(c.theme);
        EXPECT_EQ(engine::Prefs::getInt("theme_key", -1), value);
        EXPECT_EQ(Velmora_ThemeController::VelmoraTheme, c.theme);
        EXPECT_EQ(rig.raised, std::vector<int>{value});
        EXPECT_EQ(rig.camera->backgroundColor, c.sky) << value;
        // The fixed log lines, in order, ending with the theme's number.
        const std::vector<std::string> expected{
            "andar enter thya",
            "if ni andar entter thya",
            "theam ne t apiyu",
            "theam ne t apiyu pasi theam set kari",
            "theam ne t apiyu pasi theam set kari 0",
            "theam ne t apiyu pasi theam set kari sendint null cheak",
            std::to_string(value)};
        EXPECT_EQ(rig.lines(), expected);
    }
}

TEST(ThemeController, BonusModeLowersTheThemeWithoutStoringOrRaising) {
    ThemeRig rig(1, Velmora_GameMode::Bonus);
    EXPECT_EQ(Velmora_ThemeController::VelmoraTheme, T::Space) << "read from the store";
    // Asks for City while Space is stored, and gets neither: the static theme drops to Default,
    // the sky turns black and the store still holds 1, so the player's choice survives the bonus
    // level.
    rig.controller->changeTheme(T::City);
    EXPECT_EQ(engine::Prefs::getInt("theme_key", -1), 1);
    EXPECT_TRUE(rig.raised.empty());
    EXPECT_EQ(Velmora_ThemeController::VelmoraTheme, T::Default);
    EXPECT_EQ(rig.camera->backgroundColor, Black);
    EXPECT_EQ(rig.lines(), std::vector<std::string>{"andar enter thya"});
}

TEST(ThemeController, WithoutListenersTheThemeIsStillStoredAndTheSkySet) {
    ThemeRig rig(-1, Velmora_GameMode::Normal, /*listen=*/false);
    rig.controller->changeTheme(T::Space);
    EXPECT_EQ(engine::Prefs::getInt("theme_key", -1), 1);
    EXPECT_EQ(rig.camera->backgroundColor, Velmora_ColorManager::Color("110825"));
    // This line appears in the normal mode test, where the event has a listener. Its absence here
    // shows that the raising step is skipped and the rest still runs.
    EXPECT_FALSE(rig.has("theam ne t apiyu pasi theam set kari sendint null cheak"));
}

// A piece of scenery with one child per theme (or fewer), the scene's first child shown.
engine::GameObject* themedPiece(gametest::HoleContext& ctx, int children) {
    engine::GameObject* piece = ctx.object("piece");
    for (int i = 0; i < children; ++i)
        ctx.object("variant", engine::Vec3(0), &piece->transform())->setActive(i == 0);
    // Added after the children, so the component finds all its variants in place when it starts.
    piece->addComponent<Velmora_ThemedObject>();
    return piece;
}

// The flags follow child order, which is also theme order: position 3 stands for Ancient.
std::vector<bool> shown(engine::GameObject* piece) {
    std::vector<bool> out;
    for (int i = 0; i < piece->transform().childCount(); ++i)
        out.push_back(piece->transform().child(i)->gameObject().activeSelf());
    return out;
}

TEST(ThemedObject, KeepsTheSceneStateAtStartAndFollowsEveryThemeEvent) {
    ThemeRig rig(1);  // a restart with Space stored
    engine::GameObject* five = themedPiece(rig.ctx, 5);
    engine::GameObject* three = themedPiece(rig.ctx, 3);
    rig.ctx.frame();
    // Space is stored, yet the first child is still the one shown: starting up does not apply the
    // theme, only an event does.
    EXPECT_EQ(shown(five), (std::vector<bool>{true, false, false, false, false}));
    rig.controller->changeTheme(T::Ancient);
    EXPECT_EQ(shown(five), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(shown(three), (std::vector<bool>{false, false, false}));
    rig.controller->changeTheme(T::City);
    EXPECT_EQ(shown(three), (std::vector<bool>{false, false, false})) << "no child for City";
    rig.controller->changeTheme(T::Candy);
    EXPECT_EQ(shown(three), (std::vector<bool>{false, false, true}));
}

TEST(ThemedObject, AStoredThemeOutsideTheFiveShowsNoVariant) {
    ThemeRig rig(9);
    EXPECT_EQ(int(Velmora_ThemeController::VelmoraTheme), 9);
    engine::GameObject* five = themedPiece(rig.ctx, 5);
    rig.ctx.frame();
    // Called directly because start-up leaves the scene's first child shown. With theme 9 and
    // children 0 to 4, no child matches and all five end hidden.
    five->getComponent<Velmora_ThemedObject>()->setTheme();
    EXPECT_EQ(shown(five), (std::vector<bool>(5, false)));
    EXPECT_TRUE(Velmora_ThemeController::themeName(Velmora_Theme(9)).empty());
}

}  // namespace
