// The settings popup's haptic switch and the identifier label.
#include "game/themes/settings_menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/label.h"
#include "game/themes/fake_haptics.h"
#include "game/themes/haptic.h"
#include "game/ui/ui_test_context.h"

namespace {

class SettingsMenuTest : public ::testing::Test {
protected:
    uitest::Context ctx;
    FakeHaptics& haptics = FakeHaptics::install();
    engine::GameObject *on = nullptr, *off = nullptr, *line = nullptr;
    Velmora_SettingsMenu* menu = nullptr;

    void SetUp() override {
        engine::Application::setDeviceIdPath(
            (std::filesystem::path(::testing::TempDir()) / "velmora-settings-test-device-id")
                .string());
        Velmora_Haptic::HapticOn = false;
        Velmora_Haptic::ResetCoolDown();
        ctx.simulate(1);  // past the cool-down measured from the start
    }
    void TearDown() override { HapticService::install(nullptr); }
    void create() {
        engine::GameObject* host = ctx.scene().createObject("settings");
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
    EXPECT_EQ(haptics.played, std::vector<HapticKind>{HapticKind::MediumImpact});
}

TEST_F(SettingsMenuTest, SwitchingOffIsSilentAndSwitchingOnVibrates) {
    create();
    ctx.simulate(0.5);
    haptics.played.clear();
    menu->toggleHaptic();
    EXPECT_EQ(engine::Prefs::getInt("haptic", -1), 0);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_TRUE(line->activeSelf());
    EXPECT_TRUE(haptics.played.empty());
    ctx.simulate(0.5);
    menu->toggleHaptic();
    EXPECT_EQ(engine::Prefs::getInt("haptic", -1), 1);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_EQ(haptics.played.size(), 1u);
}

TEST_F(SettingsMenuTest, StoredOffIsShownOffWithoutVibration) {
    engine::Prefs::setInt("haptic", 0);
    create();
    EXPECT_FALSE(Velmora_Haptic::HapticOn);
    EXPECT_TRUE(off->activeSelf());
    EXPECT_TRUE(haptics.played.empty());
}

TEST_F(SettingsMenuTest, IdentifierLabelShowsVersionAndDeviceId) {
    create();
    EXPECT_EQ(menu->id->text,
              "V " + engine::Application::version() + "\n" + engine::Application::deviceId());
    EXPECT_EQ(engine::Application::deviceId().size(), 32u);
}

}  // namespace
