// The admin menu as the game scene builds it: hidden unless the admin switch is on, the colour
// defaults written at every creation, the level and chain jumps, the custom colours, the camera
// values, the test advertisements, and every typed value that does not fit refused unchanged.
#include "game/tools/admin_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/core/game_config.h"
#include "game/core/game_data.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs_manager.h"
#include "game/game_fixture.h"
#include "game/motion/color_manager.h"
#include "game/services/ad_pacing.h"
#include "game/themes/color_palette.h"
#include "game/tools/admin_config.h"
#include "game/tools/admin_item.h"
#include "scenes/game_hud_parts.h"

namespace {

using engine::Color;
using Key = Velmora_ConfigKey;

constexpr const char* ColourKeys[] = {"CameraColor", "FriendColor", "PipeColor", "PlatformColor",
                                      "EnemyColor"};

// A game scene in miniature: the palette with its slot materials, the main camera under its rig,
// a "Game" scene to jump to, and the admin menu built by the interface's builder.
class AdminMenuTest : public ::testing::Test {
protected:
    gametest::HoleContext ctx;
    // The palette is given copies of these shared pointers, so both hold the same materials and
    // slot() sees at once what the palette has painted. The index is the value of
    // Velmora_ObjectColor.
    std::vector<std::shared_ptr<engine::Material>> slots;
    Velmroa_ColorPalette* palette = nullptr;
    engine::Camera* camera = nullptr;
    Velmora_AdminMenu* menu = nullptr;
    int gameLoads = 0;

    void SetUp() override {
        // The scene builder creates nothing and only counts, which lets a case tell a jump from a
        // refusal by the change in gameLoads.
        ctx.engine.scenes().add("Game", 1, [this](engine::Scene&) { ++gameLoads; });
        for (int i = 0; i < 7; ++i)
            slots.push_back(engine::Material::create(Color{0.5f, 0.5f, 0.5f, 1}));
        // The jumps load "Game", which ends the menu; the palette and the camera stay for the
        // next case, and the menu is built again.
        engine::GameObject* paletteObject = ctx.object("palette");
        ctx.scene().dontDestroyOnLoad(paletteObject);
        palette = ctx.build<Velmroa_ColorPalette>(
            paletteObject, [&](Velmroa_ColorPalette& p) { p.objectMaterials = slots; });
        engine::GameObject* rig = ctx.object("rig");
        // The camera is a child of the rig, so keeping the rig across a load keeps the camera too.
        ctx.scene().dontDestroyOnLoad(rig);
        camera = ctx.build<engine::Camera>(ctx.object("camera", engine::Vec3(0), &rig->transform()),
                                           [](engine::Camera& c) { c.isMainCamera = true; });
        // The position and the field of view of 60 are the baseline that the cases compare with.
        // The x of 0.5 is there to show whether a change touches that axis.
        camera->transform().setLocalPosition({0.5f, 4.0f, -2.2f});
        camera->fieldOfView = 60;
    }
    // The admin switch is static and is set before the menu is built, because the menu's hidden
    // button is expected to be right from the first frame. Call this again after each jump, since
    // the old menu is gone by then.
    void buildMenu(bool admin) {
        Velmora_AdminMenu::Admin = admin;
        ctx.scene().beginBuild();
        engine::GameObject* root = ctx.scene().createObject("hud canvas");
        root->addComponent<engine::RectTransform>();
        root->addComponent<engine::Canvas>()->referenceResolution = {1080, 1920};
        engine::GameObject* safe = ctx.scene().createObject("safe area", &root->transform());
        safe->addComponent<engine::RectTransform>();
        scenes::hud::buildAdminPopup(ctx.scene(), &root->transform(), &safe->transform());
        ctx.scene().endBuild();
        menu = Velmora_AdminMenu::Instance;
        // A fatal assertion in a helper ends only the helper, so the calling case would go on with
        // a null menu.
        ASSERT_NE(menu, nullptr);
        ctx.frame();
    }
    /// Opens the popup, so that its items are created and broadcast their stored values.
    void openPopup() {
        // This is a toggle, so the helper expects a closed popup; the assertion catches a call
        // that closed it instead. It also fails with the admin switch off, when the popup does not
        // open.
        menu->toggleAdminPopup();
        ASSERT_TRUE(menu->adminPopup->activeSelf());
        ctx.frame();
    }
    // Finds a field by the exact name of its object, such as "FRIEND" or "fow". The result is null
    // when no name matches; type() checks for that, but a caller that reads the field directly has
    // to be sure of the name.
    engine::InputField* field(const char* name) {
        for (auto* f : menu->adminPopup->getComponentsInChildren<engine::InputField>(true))
            if (f->gameObject().name == name) return f;
        return nullptr;
    }
    /// Types `text` into a field and ends the edit, as a player does.
    void type(engine::InputField* f, const std::string& text) {
        ASSERT_NE(f, nullptr);
        // The order matters: the text is set between activation and deactivation, so that the end
        // of the edit hands over the new text.
        f->activate();
        f->text = text;
        f->deactivate();
    }
    // Takes the first toggle found under the popup, so a second toggle placed ahead of the custom
    // colour switch would change what the cases operate.
    engine::Toggle* customSwitch() {
        return menu->adminPopup->getComponentInChildren<engine::Toggle>(true);
    }
    Color slot(Velmora_ObjectColor c) const { return slots[std::size_t(c)]->color(); }
};

TEST_F(AdminMenuTest, OffByDefaultNothingIsReachableButTheColourDefaultsAreWritten) {
    // A value stored beforehand shows that writing the defaults fills only missing keys: PipeColor
    // keeps 123456 while the other four become ffffff.
    engine::Prefs::setString("PipeColor", "123456");
    buildMenu(false);
    EXPECT_FALSE(menu->hiddenButton->activeSelf());
    EXPECT_FALSE(menu->fps->gameObject().activeSelf());
    menu->toggleAdminPopup();
    EXPECT_FALSE(menu->adminPopup->activeSelf());

    // The key press is queued for the next frame, so nothing can react to it until ctx.frame()
    // runs.
    ctx.input->next.push_back([](engine::InputState& s) { s.keyPress(engine::Key::T); });
    ctx.frame();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_EQ(camera->transform().localPosition(), engine::Vec3(0.5f, 4.0f, -2.2f));

    for (const char* key : ColourKeys)
        EXPECT_EQ(engine::Prefs::getString(key),
                  key == std::string("PipeColor") ? "123456" : "ffffff")
            << key;
}

TEST_F(AdminMenuTest, OnItShowsTheFrameRateAndTheTKeySetsTheCameraPreset) {
    buildMenu(true);
    EXPECT_TRUE(menu->hiddenButton->activeSelf());
    ctx.frame();
    EXPECT_EQ(menu->fps->text, "60");

    ctx.input->next.push_back([](engine::InputState& s) { s.keyPress(engine::Key::T); });
    ctx.frame();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.5f);
    const engine::Vec3 p = camera->transform().localPosition();
    // The preset also centres the camera sideways, moving x from 0.5 to 0.
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 2.8f, 1e-5f);
    EXPECT_NEAR(p.z, -2.3f, 1e-5f);
    EXPECT_NEAR(camera->transform().localEulerAngles().x, 55, 1e-3f);
}

TEST_F(AdminMenuTest, ALevelNumberOpensThatChainAndStoresItAndBadNumbersChangeNothing) {
    buildMenu(true);
    Velmora_PrefsManager::SetLevel(4);
    // A catalogue of 200 chains, as shipped.
    const auto catalogue = Velmora_GameData::array;
    Velmora_GameData::array.assign(200, "1,2");
    struct Case {
        const char* text;
        int stored;  // -1: refused
        // The default message lets most refused rows give only the text and -1. The two numbers
        // that are well formed but too high name their own message.
        const char* why = "is not a level number";
    };
    // Players type levels from 1 and the store counts from 0, so "12" stores 11 and "200" stores
    // 199, the last chain. 999999999 fits an int and is refused as beyond the catalogue, while
    // 99999999999 does not fit and is refused as no number at all.
    const Case cases[] = {{"12", 11},
                          {" 3 ", 2},
                          {"200", 199},
                          {"201", -1, "there is no level 201: the catalogue has 200 chains"},
                          {"999999999", -1, "there is no level 999999999"},
                          {"0", -1},
                          {"-1", -1},
                          {"abc", -1},
                          {"1.5", -1},
                          {"", -1},
                          {"1e3", -1},
                          {"99999999999", -1},
                          {"7x", -1}};
    for (const Case& c : cases) {
        // The starting values differ from every accepted result: no row stores 4, and an accepted
        // jump sets LevelIndex to 0. A refusal that changed something would therefore show.
        Velmora_PrefsManager::SetLevel(4);
        Velmora_GameConfig::LevelToOpen = 4;
        Velmora_GameConfig::LevelIndex = 1;
        const int loadsBefore = gameLoads;
        engine::LogCapture log;
        menu->levelNo->text = c.text;
        menu->onLevelClicked();
        ctx.frame();
        if (c.stored < 0) {
            EXPECT_EQ(Velmora_PrefsManager::GetLevel(), 4) << c.text;
            EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 4) << c.text;
            EXPECT_EQ(Velmora_GameConfig::LevelIndex, 1) << c.text;
            EXPECT_EQ(gameLoads, loadsBefore) << c.text;
            EXPECT_TRUE(log.contains(c.why)) << c.text;
        } else {
            EXPECT_EQ(Velmora_PrefsManager::GetLevel(), c.stored) << c.text;
            EXPECT_EQ(Velmora_GameConfig::LevelToOpen, c.stored) << c.text;
            EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0) << c.text;
            EXPECT_EQ(gameLoads, loadsBefore + 1) << c.text;
        }
        // An accepted jump loads "Game" and ends the menu, which leaves the menu pointer stale. It
        // is built again before the next row uses it; after a refusal the same menu carries on.
        if (!Velmora_AdminMenu::Instance) buildMenu(true);
    }
    Velmora_GameData::array = catalogue;
}

TEST_F(AdminMenuTest, AChainPlaysTypedNamesAndNamesThatLeaveTheLevelFolderAreRefused) {
    buildMenu(true);
    struct Case {
        const char* text;
        const char* stored;  // null: refused
    };
    // Names are checked trimmed, so they are stored trimmed: " 2" names no level file.
    const Case cases[] = {
        {"12,b3,40", "12,b3,40"}, {"nosuchlevel", "nosuchlevel"},
        {"1, 2", "1,2"},          {" 7 ,b2\t", "7,b2"},
        {"../secret", nullptr},   {"1,../../etc/passwd", nullptr},
        {"/etc/passwd", nullptr}, {"", nullptr},
        {"1,,2", nullptr},        {"1,", nullptr},
        {"1, ,2", nullptr},       {"a\\b", nullptr},
        {"Levels/1", nullptr},    {"..", nullptr},
    };
    for (const Case& c : cases) {
        // A marker that no row can produce, so finding it afterwards proves that a refused chain
        // left the earlier one alone. A name that no level has, such as "nosuchlevel", is
        // accepted, because only the form of the names is checked here.
        Velmora_GameConfig::CSV = "earlier";
        const int loadsBefore = gameLoads;
        engine::LogCapture log;
        menu->csvNo->text = c.text;
        menu->goCsv();
        ctx.frame();
        // In "1, ,2" the middle name is empty once trimmed, so the whole chain is refused: CSV
        // stays "earlier", no scene is loaded and the message is logged.
        const bool accepted = c.stored != nullptr;
        EXPECT_EQ(Velmora_GameConfig::CSV, accepted ? c.stored : "earlier") << c.text;
        EXPECT_EQ(gameLoads, loadsBefore + (accepted ? 1 : 0)) << c.text;
        EXPECT_EQ(log.contains("is not a chain of level names"), !accepted) << c.text;
        if (!Velmora_AdminMenu::Instance) buildMenu(true);
    }
}

TEST_F(AdminMenuTest, CustomColoursReplaceThePaletteWhileOnAndTheThemeReturnsWhenOff) {
    // The key names run against the slots: FriendColor paints the Kill objects and EnemyColor the
    // Save objects. Swapping them to match the names would break this case.
    engine::Prefs::setString("FriendColor", "ff0000");
    engine::Prefs::setString("EnemyColor", "00ff00");
    engine::Prefs::setString("CameraColor", "0000ff");
    buildMenu(true);
    openPopup();
    // Taken while the theme's own colour is still in the slot, to compare with once the custom
    // colours are switched off.
    const Color themeKill = slot(Velmora_ObjectColor::KillColor);

    customSwitch()->setIsOn(true);
    EXPECT_EQ(engine::Prefs::getInt("CustomColor"), 1);
    EXPECT_TRUE(Velmora_AdminConfig::CustomColorOn);
    EXPECT_EQ(slot(Velmora_ObjectColor::KillColor), Velmora_ColorManager::Color("ff0000"));
    EXPECT_EQ(slot(Velmora_ObjectColor::SaveColor), Velmora_ColorManager::Color("00ff00"));
    EXPECT_EQ(camera->backgroundColor, Velmora_ColorManager::Color("0000ff"));

    // With the switch on, ending an edit repaints at once. The text is stored as typed, with its
    // hash sign, and gives the same colour as "ffff00".
    type(field("FRIEND"), "#ffff00");
    EXPECT_EQ(engine::Prefs::getString("FriendColor"), "#ffff00");
    EXPECT_EQ(slot(Velmora_ObjectColor::KillColor), Velmora_ColorManager::Color("ffff00"));

    customSwitch()->setIsOn(false);
    EXPECT_EQ(engine::Prefs::getInt("CustomColor"), 0);
    EXPECT_EQ(slot(Velmora_ObjectColor::KillColor), themeKill);
}

// `velmora prefs keys` names, for each colour key, the kind of object that the colour paints.
TEST_F(AdminMenuTest, TheColourKeysAreDescribedByTheObjectsTheyPaint) {
    engine::Prefs::setString("FriendColor", "ff0000");
    engine::Prefs::setString("EnemyColor", "00ff00");
    buildMenu(true);
    openPopup();
    customSwitch()->setIsOn(true);
    const struct {
        const char* key;
        Velmora_ObjectColor slot;
        const char* kind;
    } cases[] = {{"FriendColor", Velmora_ObjectColor::KillColor, "Kill objects"},
                 {"EnemyColor", Velmora_ObjectColor::SaveColor, "Save objects"}};
    for (const auto& c : cases) {
        EXPECT_EQ(slot(c.slot), Velmora_ColorManager::Color(engine::Prefs::getString(c.key)))
            << c.key;
        // Stays empty when the key is not in the list, and the search below then fails, so a
        // missing key is caught as well as a wrong description.
        std::string meaning;
        for (const auto& k : Velmora_PrefKeys::all())
            if (k.name == c.key) meaning = std::string(k.meaning);
        EXPECT_NE(meaning.find(c.kind), std::string::npos) << c.key << ": " << meaning;
    }
}

TEST_F(AdminMenuTest, AColourThatIsNotSixOrEightHexDigitsIsRefusedAndThePaletteKept) {
    engine::Prefs::setString("EnemyColor", "00ff00");
    buildMenu(true);
    openPopup();
    customSwitch()->setIsOn(true);
    const Color save = slot(Velmora_ObjectColor::SaveColor);
    // The rows fail by length (3, 5, 7, 2, 0 and 10 digits) or, like "gggggg", by having the right
    // length but letters that are not hexadecimal.
    for (const char* bad : {"xyz", "12345", "fffffff", "#12", "", "gggggg", "ff00ff0011"}) {
        engine::LogCapture log;
        type(field("ENEMY"), bad);
        EXPECT_EQ(engine::Prefs::getString("EnemyColor"), "00ff00") << bad;
        EXPECT_EQ(slot(Velmora_ObjectColor::SaveColor), save) << bad;
        // After a refusal the field shows the stored colour again, so the text on screen never
        // disagrees with the preference.
        EXPECT_EQ(field("ENEMY")->text, "00ff00") << bad;
        EXPECT_TRUE(log.contains("is not a colour")) << bad;
    }
    type(field("ENEMY"), "11223344");
    EXPECT_EQ(engine::Prefs::getString("EnemyColor"), "11223344");
    EXPECT_EQ(slot(Velmora_ObjectColor::SaveColor), Velmora_ColorManager::Color("11223344"));
}

TEST_F(AdminMenuTest, CameraValuesSetOneAxisEachAndValuesThatAreNotFiniteNumbersChangeNothing) {
    buildMenu(true);
    openPopup();
    type(field("angle"), "30");
    EXPECT_NEAR(camera->transform().localEulerAngles().x, 30, 1e-3f);
    EXPECT_FLOAT_EQ(camera->farClip, 100);
    // Height moves only y and distance only z, so from (0.5, 4, -2.2) the camera ends at (0.5,
    // 3.5, -1.25) with x untouched.
    type(field("height"), "3.5");
    type(field("distance"), "-1.25");
    EXPECT_EQ(camera->transform().localPosition(), engine::Vec3(0.5f, 3.5f, -1.25f));
    type(field("fow"), "45");
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45);

    // "nan" and "inf" parse as floats but are not finite, and "1e99" is too large for a float.
    // "3,5" and "2m" begin with a number, so accepting a valid prefix would wrongly set 3 or 2.
    for (const char* bad : {"nan", "inf", "-inf", "abc", "1e99", "", "3,5", "2m"}) {
        for (const char* key : {"fow", "angle", "height", "distance"}) {
            // Every value is compared after each bad entry, not only the one typed, so a refusal
            // that disturbed another axis would show too.
            type(field(key), bad);
            EXPECT_FLOAT_EQ(camera->fieldOfView, 45) << key << " " << bad;
            EXPECT_EQ(camera->transform().localPosition(), engine::Vec3(0.5f, 3.5f, -1.25f))
                << key << " " << bad;
            EXPECT_NEAR(camera->transform().localEulerAngles().x, 30, 1e-3f) << key << " " << bad;
        }
    }
    // These are finite numbers but no usable angle of view. Both ends are excluded: 0 and 180 are
    // refused as well as what lies beyond them.
    for (const char* outOfRange : {"0", "-10", "180", "1e9"}) {
        type(field("fow"), outOfRange);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 45) << outOfRange;
    }
}

TEST_F(AdminMenuTest, TestAdvertisementsGoThroughThePacingComponentOrSaySoWithoutOne) {
    buildMenu(true);
    {
        // This capture ends with its block, so the messages logged without a pacing component
        // cannot be mistaken for those of the second half.
        engine::LogCapture log;
        menu->testInterstitial();
        menu->testRewarded();
        EXPECT_TRUE(
            log.contains("no ad pacing component is registered; test interstitial skipped"));
        EXPECT_TRUE(log.contains("no ad pacing component is registered; test rewarded skipped"));
    }
    // Building the component registers it as the static instance, and from then on the menu's test
    // buttons reach it.
    ctx.build<Velmora_AdManager>(ctx.object("pacing"));
    ASSERT_NE(Velmora_AdManager::instance, nullptr);
    engine::LogCapture log;
    menu->testInterstitial();
    EXPECT_TRUE(log.contains("INTERSTITIAL NOT READY"));
    EXPECT_FLOAT_EQ(Velmora_AdManager::interstitialCooldown, 30);
}

}  // namespace
