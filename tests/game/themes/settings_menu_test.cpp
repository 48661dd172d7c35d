// The settings popup's haptic switch and the identifier label.
#include "game/themes/settings_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/label.h"
#include "game/services/fake_services.h"
#include "game/themes/haptic.h"
#include "game/themes/player_options.h"
#include "tests/engine/engine_context.h"

namespace {

// Every case calls create() itself, so it can put preferences in the store before the menu exists.
class SettingsMenuTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    FakeHaptics& haptics = FakeHaptics::install();
    engine::GameObject *on = nullptr, *off = nullptr, *line = nullptr;
    Velmora_SettingsMenu* menu = nullptr;

    void SetUp() override {
        // The device id file is placed in the test's temporary directory, so the id shown in the
        // label comes from there and not from the application's usual location.
        engine::Application::setDeviceIdPath(
            (std::filesystem::path(::testing::TempDir()) / "velmora-settings-test-device-id")
                .string());
        ctx.simulate(1);  // past the cool-down measured from the start
    }
    void create() {
        engine::GameObject* host = ctx.scene().createObject("settings");
        // The host stays inactive until the label and the three graphics are assigned. Activating
        // it earlier would let the menu show its state with references still null.
        host->setActive(false);
        menu = host->addComponent<Velmora_SettingsMenu>();
        menu->id =
            ctx.scene().createObject("id", &host->transform())->addComponent<engine::Label>();
        on = ctx.scene().createObject("on", &host->transform());
        off = ctx.scene().createObject("off", &host->transform());
        line = ctx.scene().createObject("line", &host->transform());
        menu->hapticOn = on;
        menu->hapticOff = off;
        menu->vibrationLine = line;
        host->setActive(true);
    }
};

TEST_F(SettingsMenuTest, NothingStoredShowsOnAndConfirmsWithOneVibration) {
    create();
    EXPECT_TRUE(Velmora_Haptic::HapticOn) << "creating the menu reads the stored switch";
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_FALSE(line->activeSelf());
    EXPECT_EQ(haptics.played, std::vector<Velmora_HapticTypes>{Velmora_HapticTypes::MediumImpact});
}

TEST_F(SettingsMenuTest, SwitchingOffIsSilentAndSwitchingOnVibrates) {
    create();
    // Creation has already played one vibration. Half a second passes and the list is emptied, so
    // that what is counted below comes from the toggles alone.
    ctx.simulate(0.5);
    haptics.played.clear();
    menu->toggleHaptic();
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Prefs::getInt("haptic", -1), 0);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_TRUE(line->activeSelf());
    EXPECT_TRUE(haptics.played.empty());
    // The wait keeps the next vibration clear of the cool-down, which would otherwise be able to
    // swallow it.
    ctx.simulate(0.5);
    menu->toggleHaptic();
    EXPECT_EQ(engine::Prefs::getInt("haptic", -1), 1);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_EQ(haptics.played.size(), 1u);
}

TEST_F(SettingsMenuTest, StoredOffIsShownOffWithoutVibration) {
    // Stored before create(), because the menu reads the switch while it is being created.
    engine::Prefs::setInt("haptic", 0);
    create();
    EXPECT_FALSE(Velmora_Haptic::HapticOn);
    EXPECT_TRUE(off->activeSelf());
    EXPECT_TRUE(haptics.played.empty());
}

TEST_F(SettingsMenuTest, IdentifierLabelShowsTheVersionOverTheWholeDeviceId) {
    create();
    const std::string id = engine::Application::deviceId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(menu->id->text, "V " + engine::Application::version() + "\n" + id);
    EXPECT_FALSE(menu->id->richText) << "shown as it stands, never read as markup";
    EXPECT_EQ(Velmora_SettingsMenu::idText("2.3.4", "abc"), "V 2.3.4\nabc");
}

// The comfort switches: stored ints with their defaults, shown on the card as they stand.
TEST_F(SettingsMenuTest, ShapeCueAndReduceMotionSwitchesStoreAndShowTheirState) {
    // The two member pointers let one loop body drive both switches: toggle names the method to
    // call and graphics the on, off and line objects that it must update.
    struct Case {
        const char* key;
        int stored;  // -1: nothing stored
        bool shownOn;
        void (Velmora_SettingsMenu::*toggle)();
        Velmora_SettingsMenu::SwitchGraphics Velmora_SettingsMenu::*graphics;
    };
    // Each switch runs once with nothing stored, which shows its default (shape cue on, reduced
    // motion off), and once with the opposite value stored.
    const Case cases[] = {
        {"shape_cue", -1, true, &Velmora_SettingsMenu::toggleShapeCue,
         &Velmora_SettingsMenu::shapeCue},
        {"shape_cue", 0, false, &Velmora_SettingsMenu::toggleShapeCue,
         &Velmora_SettingsMenu::shapeCue},
        {"reduce_motion", -1, false, &Velmora_SettingsMenu::toggleReduceMotion,
         &Velmora_SettingsMenu::reduceMotion},
        {"reduce_motion", 1, true, &Velmora_SettingsMenu::toggleReduceMotion,
         &Velmora_SettingsMenu::reduceMotion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // Each case ends with a toggle that leaves a value behind, for example shape_cue at 0
        // after the first. Both keys are deleted so that "nothing stored" is true when a case says
        // so.
        engine::Prefs::deleteKey("shape_cue");
        engine::Prefs::deleteKey("reduce_motion");
        if (c.stored >= 0) engine::Prefs::setInt(c.key, c.stored);
        engine::GameObject* host = ctx.scene().createObject("card");
        host->setActive(false);
        auto* m = host->addComponent<Velmora_SettingsMenu>();
        Velmora_SettingsMenu::SwitchGraphics& g = m->*c.graphics;
        g.on = ctx.scene().createObject("on", &host->transform());
        g.off = ctx.scene().createObject("off", &host->transform());
        g.line = ctx.scene().createObject("line", &host->transform());
        int changes = 0;
        // The listener holds a reference to this iteration's counter, so it has to be cleared
        // before the iteration ends. It is added before the host is activated, so a count of 1
        // also shows that activation announces no change.
        Velmora_PlayerOptions::onChanged.add([&changes] { ++changes; });
        host->setActive(true);
        EXPECT_EQ(g.on->activeSelf(), c.shownOn);
        EXPECT_EQ(g.off->activeSelf(), !c.shownOn);
        EXPECT_EQ(g.line->activeSelf(), !c.shownOn);
        (m->*c.toggle)();
        // For the first case nothing is stored and the switch shows on, so one toggle must store
        // 0, hide the on graphic and raise one change.
        EXPECT_EQ(engine::Prefs::getInt(c.key, -1), c.shownOn ? 0 : 1);
        EXPECT_EQ(g.on->activeSelf(), !c.shownOn);
        EXPECT_EQ(changes, 1) << "the Save material and the motion follow the change";
        Velmora_PlayerOptions::onChanged.clear();
        ctx.scene().destroyImmediate(host);
    }
}

}  // namespace
