// End to end on the real Game scene with its interface, headless, every press a tap at a
// button's pixels: bank coins in a bonus chain (each fall sparkles), open the shop, buy and select
// a theme, and find it kept when the game scene is built again. The trace tells the same story.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/assets/assets.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/brick.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/hole/object_detector.h"
#include "game/motion/color_manager.h"
#include "game/motion/drone.h"
#include "game/motion/popup_controller.h"
#include "game/services/fake_services.h"
#include "game/themes/shop_controller.h"
#include "game/themes/shop_item.h"
#include "game/themes/sparkler.h"
#include "game/themes/theme_controller.h"
#include "game/ui/interface_controller.h"
#include "scenes/game_hud.h"
#include "scenes/game_scene.h"
#include "tests/engine/engine_context.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole scene against a temporary level folder. The helpers raise falls directly at the
// detector but press buttons only through pixels, so a button that is hidden or covered fails the
// test.
class ThemeShopRun : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    FakeServices services;
    // The process id keeps test processes running at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("velmora-shop-" + std::to_string(::getpid()));
    fs::path tracePath = root / "trace.jsonl";

    void SetUp() override {
        engine::Application::setDeviceIdPath((root / "device-id").string());
        fs::create_directories(root / "Levels");
        // Every level: six kill boxes and a save box.
        std::string text;
        // The boxes are centred at x -1.2, -0.7, -0.2, 0.3, 0.8 and 1.3. At 0.45 wide and 0.5
        // apart they leave a gap of 0.05 and do not overlap.
        for (int i = 0; i < 6; ++i)
            text += "B,0.45@0.45@0.45," + std::to_string(-1.2f + 0.5f * float(i)) + "@0.225@1,0,0;";
        text += "B,0.45@0.45@0.45,0@0.225@3,0,1;";
        // Each number is written both plain and with a "b" prefix, with the same text, so a chain
        // drawing on either kind of name finds the same layout.
        for (int i = 1; i <= 40; ++i) {
            std::ofstream(root / "Levels" / (std::to_string(i) + ".txt")) << text;
            std::ofstream(root / "Levels" / ("b" + std::to_string(i) + ".txt")) << text;
        }
        engine::Assets::setRoot(root.string());
        ASSERT_TRUE(engine::Trace::open(tracePath.string()));
        // This only registers the builder. The test loads the scene itself, after it has set the
        // stored coins and the mode.
        ctx.engine.scenes().add("Game", 1, scenes::buildGame);
    }
    void TearDown() override {
        // The trace is closed before the folder that holds its file is removed.
        engine::Trace::close();
        fs::remove_all(root);
    }

    Velmora_GameController& game() { return *Velmora_GameController::instance; }

    // Signals the detector's trigger as if the brick had dropped into the hole, so no steering or
    // physics is needed, then runs one frame. The assertion leaves only this helper, not the
    // calling test.
    void fall(Velmora_Brick* brick) {
        ASSERT_NE(brick, nullptr);
        game().detector->onObjectTriggerEnter.invoke(&brick->gameObject());
        ctx.frame();
    }

    void tapAt(engine::Vec2 pixel) {
        ctx.tap(pixel);
        ctx.frame();
        ctx.frame();
    }
    void tap(engine::GameObject* object) {
        ASSERT_TRUE(object && object->activeInHierarchy());
        // A button may keep its pressable area in a child named "face"; without one the object
        // itself is pressed.
        engine::GameObject* face = object->transform().find("face")
                                       ? &object->transform().find("face")->gameObject()
                                       : object;
        auto* canvas = face->getComponentInParent<engine::Canvas>();
        const auto box = face->getComponent<engine::RectTransform>()->canvasBox();
        const engine::Vec2 pixel = canvas->canvasToScreenPoint(box.center());
        // The press target is looked up at the centre pixel before the tap. No handler there ends
        // the helper, while a handler on another object is reported and the tap still goes ahead.
        auto* handler = engine::UiEventSystem::handlerAt(ctx.scene(), pixel);
        ASSERT_NE(handler, nullptr) << object->name << " takes no press at its centre";
        EXPECT_EQ(&handler->gameObject(), face) << "something covers " << object->name;
        tapAt(pixel);
    }

    // Null when no item carries the theme.
    Velmora_ShopItem* item(Velmora_Theme t) {
        for (auto* i : ctx.scene().findObjectsOfType<Velmora_ShopItem>(true))
            if (i->velmoraTheme == t) return i;
        return nullptr;
    }
    // The theme variant the drone's background piece shows.
    int backgroundTheme() {
        // The children are in theme order, so the index doubles as the theme number: 0 for
        // Default, 1 for Space. It is -1 when nothing is shown, and the last active child wins if
        // there are several.
        engine::GameObject* bg = Velmora_Drone::instance->bg.get();
        int shown = -1;
        for (int i = 0; i < bg->transform().childCount(); ++i)
            if (bg->transform().child(i)->gameObject().activeSelf()) shown = i;
        return shown;
    }
    // Reads the trace from the start on every call, one JSON object per line, and keeps the lines
    // of one kind in the order they were written. The trace is still open while the test calls
    // this.
    std::vector<nlohmann::json> traced(const std::string& kind) {
        std::vector<nlohmann::json> out;
        std::ifstream in(tracePath);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["kind"] == kind) out.push_back(std::move(j));
        }
        return out;
    }
};

TEST_F(ThemeShopRun, BankCoinsInABonusChainBuyAThemeAndKeepItAfterARestart) {
    // The store starts below the price of 800, so the purchase depends on the chain: six falls at
    // one coin each bring 795 to 801.
    engine::Prefs::setInt("con_key", 795);
    // A bonus chain: every fall pays a coin and sparkles.
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.simulate(0.2);
    Velmora_Sparkler* sparkler = game().velmoraSparkler;
    ASSERT_NE(sparkler, nullptr);
    for (int i = 0; i < 6; ++i) {
        // The front of the kill list is fetched anew for every fall instead of being held across
        // them.
        fall(game().velmoraLevel->killBricks().front().get());
        EXPECT_GE(sparkler->transform().childCount(), 1) << "a burst on every fall";
        ctx.simulate(0.3);
    }
    ctx.simulate(31);  // the bonus clock runs out and banks the coins
    EXPECT_GE(engine::Prefs::getInt("con_key", 0), 800);
    // Later checks are made relative to this amount, so they hold whatever the chain paid in
    // total, as long as it reached 800.
    const int banked = engine::Prefs::getInt("con_key", 0);
    ASSERT_TRUE(Velmora_InterfaceController::Instance->bonusWinPopup->activeSelf());
    tap(Velmora_InterfaceController::Instance->bonusWinButton.get());
    ctx.simulate(0.3);
    // Everything after this needs the normal game, so a failure here stops the test.
    ASSERT_EQ(Velmora_GameConfig::Mode, Velmora_GameMode::Normal);
    EXPECT_EQ(backgroundTheme(), 0);

    // The shop: modal, five themes, Space bought with 800 coins in two taps.
    tap(Velmora_InterfaceController::Instance->shopButton.get());
    ctx.simulate(0.3);
    auto* popup = Velmora_PopupController::instance.get();
    ASSERT_EQ(popup->content(), Velmora_ShopController::Instance->shopPopup.get());
    EXPECT_FALSE(popup->fadeClosable);
    tapAt({20, 20});  // the dimmed area
    ctx.simulate(0.3);
    EXPECT_EQ(popup->content(), Velmora_ShopController::Instance->shopPopup.get()) << "still open";
    Velmora_ShopItem* space = item(Velmora_Theme::Space);
    ASSERT_NE(space, nullptr);
    // The first tap must only ask for confirmation; the balance is compared before and after to
    // show that just the second one pays.
    tap(space->buy.get());
    EXPECT_EQ(engine::Prefs::getInt("con_key", 0), banked) << "nothing paid before confirming";
    ctx.simulate(0.5);  // a deliberate second tap, not a double tap
    tap(space->confirm.get());
    // A single confirm has to do four things together: take the price, record ownership, store the
    // theme as the chosen one, and move the selected mark from Default to Space.
    EXPECT_EQ(engine::Prefs::getInt("con_key", 0), banked - 800);
    EXPECT_EQ(engine::Prefs::getInt("Spacestatus", 0), 1);
    EXPECT_EQ(engine::Prefs::getInt("theme_key", 0), 1);
    EXPECT_TRUE(space->selected->activeSelf());
    EXPECT_FALSE(item(Velmora_Theme::Default)->selected->activeSelf());
    // The world changes at once: the themed background, the sky.
    EXPECT_EQ(backgroundTheme(), 1);
    EXPECT_EQ(engine::Camera::main()->backgroundColor, Velmora_ColorManager::Color("110825"));
    tap(&Velmora_ShopController::Instance->shopPopup->transform()
             .find("card/shop close")
             ->gameObject());
    ctx.simulate(0.3);
    EXPECT_FALSE(Velmora_ShopController::Instance->shopPopup->activeInHierarchy());

    // A restart builds the scene again from the store: still Space.
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.simulate(0.3);
    EXPECT_EQ(Velmora_ThemeController::VelmoraTheme, Velmora_Theme::Space);
    EXPECT_EQ(backgroundTheme(), 1);
    EXPECT_EQ(engine::Camera::main()->backgroundColor, Velmora_ColorManager::Color("110825"));
    tap(Velmora_InterfaceController::Instance->shopButton.get());
    ctx.simulate(0.3);
    EXPECT_TRUE(item(Velmora_Theme::Space)->selected->activeSelf());
    EXPECT_FALSE(item(Velmora_Theme::Default)->selected->activeSelf());
    // An owned theme no longer offers its buy button, while City, never bought, still does.
    EXPECT_FALSE(item(Velmora_Theme::Space)->buy->activeSelf()) << "owned for good";
    EXPECT_TRUE(item(Velmora_Theme::City)->buy->activeSelf());
    tap(&Velmora_ShopController::Instance->shopPopup->transform()
             .find("card/shop close")
             ->gameObject());

    // The trace: shop open and close, the purchase with its balance, the theme event.
    std::vector<std::string> story;
    // Other interface lines are skipped and the order is kept, so the list must be exactly two
    // visits, each opened and then closed.
    for (const auto& j : traced("ui"))
        if (j["name"] == "shop.open" || j["name"] == "shop.close") story.push_back(j["name"]);
    EXPECT_EQ(story,
              (std::vector<std::string>{"shop.open", "shop.close", "shop.open", "shop.close"}));
    const auto events = traced("event");
    auto purchase = std::find_if(events.begin(), events.end(),
                                 [](const auto& j) { return j["name"] == "purchase"; });
    // Asserted, since the iterator is dereferenced on the next lines.
    ASSERT_NE(purchase, events.end());
    EXPECT_EQ((*purchase)["data"]["theme"], "Space");
    EXPECT_EQ((*purchase)["data"]["price"], 800);
    EXPECT_EQ((*purchase)["data"]["balance"], banked - 800);
    // Theme changes may be traced more than once, so one matching line is enough. Here the theme
    // is the number 1; the line checked next names it and also reports the variant actually shown.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& j) {
        return j["name"] == "onThemeChanged" && j["data"]["theme"] == 1;
    }));
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& j) {
        return j["name"] == "theme.change" && j["data"]["name"] == "Space" &&
               j["data"]["mode"] == "normal" && j["data"]["shown"] == 1;
    }));
}

}  // namespace
