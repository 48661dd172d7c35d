// End to end on the real launch and Game scenes with the interface, headless: win a chain and
// press next into the next chain with the progress stored; lose, watch the continue countdown,
// press no thanks and land in the restarted chain. Presses are taps at the buttons' pixels, and
// the trace shows the whole loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/brick.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/hole/object_detector.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "game/services/mediation_ad_manager.h"
#include "game/ui/click_listener.h"
#include "game/ui/interface_controller.h"
#include "game/ui/progress_bar.h"
#include "game/ui/resume_veil.h"
#include "game/ui/tap_guard.h"
#include "game/ui/toast.h"
#include "platform/ads/stand_in_ad_service.h"
#include "platform/ads/stand_in_ad_view.h"
#include "scenes/game_hud.h"
#include "scenes/game_scene.h"
#include "scenes/launch_scene.h"
#include "tests/engine/engine_context.h"

namespace {

namespace fs = std::filesystem;

// The helpers below drive the real scenes through the same events and pixels that play would use.
// Everything a test writes to disk goes under one temporary directory, while FakeServices stands
// in for advertisements and promotions and counts what is asked of them.
class GameLoopTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    FakeServices services;
    // The process id keeps test processes that run side by side from sharing level files or a
    // trace.
    fs::path root = fs::temp_directory_path() / ("velmora-loop-" + std::to_string(::getpid()));
    // Built from root, so it has to be declared after it: members are initialised in declaration
    // order.
    fs::path tracePath = root / "trace.jsonl";

    void SetUp() override {
        engine::Application::setDeviceIdPath((root / "device-id").string());
        fs::create_directories(root / "Levels");
        // Chains 0 and 1 of the catalogue: "1,2" and "3,4". Two kill boxes and a save box each.
        for (const char* name : {"1", "2", "3", "4"})
            std::ofstream(root / "Levels" / (std::string(name) + ".txt"))
                << "B,0.45@0.45@0.45,-1@0.225@1,0,0;B,0.45@0.45@0.45,1@0.225@1,0,0;"
                   "B,0.45@0.45@0.45,0@0.225@3,0,1;";
        engine::Assets::setRoot(root.string());
        // A fatal failure here skips the test body, so no test goes on to compare an empty trace;
        // TearDown still runs.
        ASSERT_TRUE(engine::Trace::open(tracePath.string()));
        // The names and indices registered here are what the tests load by: the first test starts
        // at index 0, the others ask for "Game".
        ctx.engine.scenes().add("Launch", 0, scenes::buildLaunch);
        // Runs on every load of the Game scene. The search for "hud canvas" keeps a scene that
        // already has its interface from getting a second one.
        ctx.engine.scenes().add("Game", 1, [](engine::Scene& s) {
            scenes::buildGame(s);
            if (!s.find("hud canvas")) scenes::buildGameHud(s);  // until the Game scene builds it
        });
    }
    void TearDown() override {
        // The trace is closed before its directory is deleted, so nothing is still writing to the
        // file when it goes.
        engine::Trace::close();
        fs::remove_all(root);
    }

    // Read through the static pointer on each call, so after a reload the tests reach the
    // controller registered by then. Usable only once the Game scene has been loaded.
    Velmora_GameController& game() { return *Velmora_GameController::instance; }
    Velmora_InterfaceController& ui() { return *Velmora_InterfaceController::Instance; }

    /// Swallows one object as the fall detector would report it.
    void fall(Velmora_Brick* brick) {
        // A fatal assertion in a helper returns from the helper only; the calling test is marked
        // failed but carries on.
        ASSERT_NE(brick, nullptr);
        // Raises the detector's own event, so the game's listeners run without any physics or
        // movement of the hole. The frame afterwards lets their follow-up work happen.
        game().detector->onObjectTriggerEnter.invoke(&brick->gameObject());
        ctx.frame();
    }
    /// Swallows every kill object of the level in play, and only of that one.
    void winLevel() {
        // The level is held in a local because the fall that empties it can move the game on to
        // the next one; reading velmoraLevel afresh would then play through that level too. The
        // loop ends only if every fall shortens killBricks, so call this when falls are being
        // accepted, not during the flight between platforms.
        Velmora_Level* level = game().velmoraLevel;
        while (!level->killBricks().empty()) fall(level->killBricks().front().get());
    }

    /// Taps the middle of a button as a finger would, over two frames.
    void tap(engine::GameObject* object) {
        ASSERT_TRUE(object && object->activeInHierarchy());
        // Some buttons carry their visible, pressable part in a child named "face"; for those the
        // child is what gets aimed at. A button without one is pressed itself.
        engine::GameObject* face = object->transform().find("face")
                                       ? &object->transform().find("face")->gameObject()
                                       : object;
        // The box is in canvas units while input arrives in screen pixels, so the centre goes
        // through the canvas that holds the button.
        auto* canvas = face->getComponentInParent<engine::Canvas>();
        const auto box = face->getComponent<engine::RectTransform>()->canvasBox();
        const engine::Vec2 pixel = canvas->canvasToScreenPoint(box.center());
        // Asks the event system who would take a press at this pixel before pressing. A button
        // that is hidden behind another or takes no input then fails here with its name, instead
        // of as a puzzling later expectation.
        auto* handler = engine::UiEventSystem::handlerAt(ctx.scene(), pixel);
        ASSERT_NE(handler, nullptr) << object->name << " takes no press at its centre";
        EXPECT_EQ(&handler->gameObject(), face) << "something covers " << object->name;
        ctx.tap(pixel);
        ctx.frame();
        ctx.frame();
    }

    /// The player switches away for `seconds` of real time and comes back.
    void away(double seconds) {
        // The change is queued as input for the next frame, which is why a frame has to run before
        // the engine reports itself paused. The return below works the same way.
        ctx.input->next.push_back([](engine::InputState& s) { s.reportBackground(true); });
        ctx.frame();
        ASSERT_TRUE(ctx.engine.paused());
        // The engine is paused during this stretch, so whatever advances here does so in spite of
        // the pause.
        ctx.simulate(seconds);
        ctx.input->next.push_back([](engine::InputState& s) { s.reportBackground(false); });
        ctx.frame();
        ASSERT_FALSE(ctx.engine.paused());
    }
    // Looked up by name on each call, because every load of the Game scene builds its objects
    // anew.
    Velmora_ResumeVeil& veil() {
        engine::GameObject* o = ctx.scene().find("resume veil");
        EXPECT_NE(o, nullptr);
        return *o->getComponent<Velmora_ResumeVeil>();
    }

    // Rereads the file from its start and keeps the records in the order they were written, so
    // results cover the whole test so far. It is called while the trace is still open and relies
    // on complete lines being in the file: parse throws on a partial one.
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

TEST_F(GameLoopTest, WinNextLoseCountdownNoThanksRestart) {
    // Launch: the splash for 3.5 s, then the game.
    ctx.engine.scenes().loadNow(ctx.scene(), 0);
    ctx.simulate(3.4);
    EXPECT_EQ(ctx.engine.scenes().activeName(), "Launch");
    ctx.simulate(0.3);
    ASSERT_EQ(ctx.engine.scenes().activeName(), "Game");
    ctx.simulate(0.2);
    EXPECT_EQ(Velmora_ProgressBar::Instance->currentLevel->text, "1");
    EXPECT_TRUE(ui().swipeImage->color().a > 0.9f);

    // Win the chain "1,2": the first fall starts play, the buttons slide away.
    winLevel();
    ctx.simulate(0.4);
    EXPECT_LT(ui().swipeImage->color().a, 0.01f);
    EXPECT_GT(ui().settingsButton->getComponent<engine::RectTransform>()->anchoredPosition.x, 200);
    EXPECT_FLOAT_EQ(Velmora_ProgressBar::Instance->fills[0]->fillAmount, 1.0f);
    ctx.simulate(2.2);  // the flight to the next platform; falls are ignored meanwhile
    ASSERT_EQ(game().velmoraLevel->index, 1);
    winLevel();
    ASSERT_TRUE(ui().gameWinPopup->activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("level", 0), 1) << "the won chain is stored";

    // Next: the next chain, "3,4", with the progress shown.
    ctx.simulate(0.2);  // the card scales in
    tap(ui().gameWinPopup->transform().find("holder/card/next")
            ? &ui().gameWinPopup->transform().find("holder/card/next")->gameObject()
            : nullptr);
    ctx.simulate(0.2);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 1);
    EXPECT_EQ(game().levelNames, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(Velmora_ProgressBar::Instance->currentLevel->text, "2");
    EXPECT_EQ(Velmora_ProgressBar::Instance->nextLevel->text, "3");
    EXPECT_FALSE(ui().gameWinPopup->activeSelf());

    // Lose: a pink object falls; the countdown opens half a second later.
    fall(game().velmoraLevel->saveBricks().front().get());
    ctx.simulate(0.6);
    ASSERT_TRUE(ui().gameOverPopup->activeSelf());
    ctx.simulate(0.6);
    EXPECT_EQ(ui().timerText->text, "4");
    ctx.simulate(2);
    EXPECT_EQ(ui().timerText->text, "2");
    EXPECT_NEAR(ui().timerImg->fillAmount, 2.4f / 5, 0.05f);
    EXPECT_FALSE(ui().noThanksText->activeSelf());
    ctx.simulate(2.5);
    EXPECT_TRUE(ui().noThanksText->activeSelf());
    EXPECT_FALSE(ui().CountButton->activeSelf());

    // No thanks: an interstitial, then the same chain from its start.
    const int interstitials = services.ads.interstitials;
    AdManager::instance->setInterval(0);         // the pause after the last interstitial is over
    ctx.simulate(Velmora_TapGuard::ArmSeconds);  // it takes taps once it has faded in
    tap(ui().noThanksText.get());
    ctx.simulate(0.2);
    EXPECT_EQ(services.ads.interstitials, interstitials + 1);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 1);
    EXPECT_EQ(game().levelNames, (std::vector<std::string>{"3", "4"}));
    EXPECT_FALSE(ui().gameOverPopup->activeSelf());
    EXPECT_TRUE(ui().swipeImage->color().a > 0.9f) << "the menu state again";

    // The trace tells the same story.
    std::vector<std::string> scenesLoaded;
    for (const auto& j : traced("scene")) scenesLoaded.push_back(j["name"]);
    EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"Launch", "Game", "Game", "Game"}));
    std::vector<std::string> story;
    for (const auto& j : traced("ui")) {
        const std::string name = j["name"];
        if (name == "press") story.push_back("press " + j["data"]["button"].get<std::string>());
        if (name == "popup.open") story.push_back("open " + j["data"]["popup"].get<std::string>());
    }
    EXPECT_EQ(story, (std::vector<std::string>{"open win popup", "press next",
                                               "open game over popup", "press no thanks"}));
}

TEST_F(GameLoopTest, ContinueAndSkipArePaidWithRewardedVideos) {
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.simulate(0.2);
    // Starts play and leaves one of the level's two kill objects, which is needed further down to
    // show that play really continues.
    fall(game().velmoraLevel->killBricks().front().get());
    fall(game().velmoraLevel->saveBricks().front().get());
    ctx.simulate(1.5);
    ASSERT_TRUE(ui().gameOverPopup->activeSelf());

    // Continue: nothing until the video pays; then the popup goes and the countdown stops.
    tap(ui().CountButton.get());
    // The press only starts the video. The popup has to stay until earn() reports the reward, or
    // the player could continue without watching.
    EXPECT_EQ(services.ads.videos, 1);
    EXPECT_EQ(MediationAdManager::Instance->RewardType, "CountinueLevel");
    EXPECT_TRUE(ui().gameOverPopup->activeSelf());
    services.ads.earn();
    ctx.frame();
    EXPECT_FALSE(ui().gameOverPopup->activeSelf());
    const std::string shown = ui().timerText->text;
    // Longer than one second, so a countdown still running would have changed its label at least
    // once.
    ctx.simulate(1.5);
    EXPECT_EQ(ui().timerText->text, shown) << "the countdown stopped";
    EXPECT_FALSE(ui().noThanksText->activeSelf());
    winLevel();  // play goes on: the last kill object of the level still counts
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 1);

    // Skip: the chain is skipped only once the video pays.
    tap(ui().skipButton.get());
    EXPECT_EQ(services.ads.videos, 2);
    EXPECT_EQ(MediationAdManager::Instance->RewardType, "levelskip");
    // Time for a reload to happen if the press alone caused one; the chain must still be the
    // first.
    ctx.simulate(0.1);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 0);
    services.ads.earn();
    ctx.simulate(0.1);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 1);
    EXPECT_EQ(engine::Prefs::getInt("level", 0), 1);
    EXPECT_EQ(game().levelNames, (std::vector<std::string>{"3", "4"}));
}

TEST_F(GameLoopTest, UnderTheSdksRewardedVideoTheGamePausesAndTheRewardContinuesIt) {
    AdService::install(std::make_unique<StandInAdService>());
    auto& sdk = static_cast<StandInAdService&>(AdService::current());
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.simulate(1.5);
    ASSERT_TRUE(sdk.isRewardedVideoAvailable());
    fall(game().velmoraLevel->killBricks().front().get());
    fall(game().velmoraLevel->saveBricks().front().get());
    ctx.simulate(1.5);
    ASSERT_TRUE(ui().gameOverPopup->activeSelf());

    tap(ui().CountButton.get());
    ASSERT_TRUE(sdk.view()->fullScreenShowing());
    const std::string countdown = ui().timerText->text;
    // Runs half a second beyond the video's length, so it has finished but is still on screen. The
    // video keeps its own time here: the game's time scale is 0 throughout.
    ctx.simulate(StandInAdView::RewardedSeconds + 0.5);
    EXPECT_EQ(ui().timerText->text, countdown) << "the continue countdown stands still";
    EXPECT_EQ(engine::Time::timeScale(), 0);
    ctx.keyPressRelease(engine::Key::Escape);  // the player closes the finished video
    ctx.simulate(0.5);
    EXPECT_FALSE(sdk.view()->fullScreenShowing());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(ui().gameOverPopup->activeSelf()) << "the reward continued the game";
    // Winning with the remaining kill object proves that the level accepts falls again, not merely
    // that the popup has gone.
    winLevel();
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 1);
}

// Under the SDK: a skip tap whose video cannot be shown (not loaded yet, or another advertisement
// came up first) says why and skips nothing; a tap once the video is there skips the chain.
TEST_F(GameLoopTest, ASkipTapEitherSkipsUnderTheSdksVideoOrSaysWhyNot) {
    AdService::install(std::make_unique<StandInAdService>());
    auto& sdk = static_cast<StandInAdService&>(AdService::current());
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.frame();
    Velmora_Toast* toast = Velmora_Toast::Instance;
    ASSERT_NE(toast, nullptr);
    const auto toldWhy = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(toast->showing());
        EXPECT_EQ(toast->text(), "No video available right now");
        EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 0) << "nothing was skipped";
        EXPECT_TRUE(MediationAdManager::Instance->RewardType.empty()) << "no reward is waiting";
        ctx.simulate(Velmora_Toast::HoldSeconds + 2 * Velmora_Toast::FadeSeconds);
    };

    // The video is still loading.
    ASSERT_FALSE(sdk.isRewardedVideoAvailable());
    tap(ui().skipButton.get());
    toldWhy("the video still loading");

    // The video is there, but an interstitial came up just before the press reached the button.
    ctx.simulate(StandInAdService::LoadSeconds + 1);
    ASSERT_TRUE(sdk.isRewardedVideoAvailable());
    ASSERT_TRUE(sdk.isInterstitialReady());
    sdk.showInterstitial();  // it waits its turn behind any other screen
    for (int i = 0; i < 600 && !sdk.view()->fullScreenShowing(); ++i) ctx.frame();
    ASSERT_TRUE(sdk.view()->fullScreenShowing());
    Velmora_ClickListener::Instance->OnClickSkipButtton();
    ctx.frame();
    ctx.frame();
    toldWhy("an interstitial first");
    ctx.simulate(StandInAdView::InterstitialSeconds + 0.5);
    ctx.keyPressRelease(engine::Key::Escape);  // the player closes the interstitial
    ctx.simulate(0.5);
    ASSERT_FALSE(sdk.view()->fullScreenShowing());

    // Now the tap shows the video, and the watched video skips the chain.
    ASSERT_TRUE(sdk.isRewardedVideoAvailable());
    tap(ui().skipButton.get());
    ASSERT_TRUE(sdk.view()->fullScreenShowing());
    EXPECT_FALSE(toast->showing());
    ctx.simulate(StandInAdView::RewardedSeconds + 0.5);
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.simulate(0.5);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 1);
    EXPECT_EQ(game().levelNames, (std::vector<std::string>{"3", "4"}));
}

TEST_F(GameLoopTest, ButtonsThatCannotDoTheirJobNowSaySoInAToast) {
    struct Case {
        const char* name;
        bool lose;  // the button is on the game-over popup
        std::function<engine::GameObject*()> button;
        const char* toast;
    };
    const std::vector<Case> cases{
        {"skip without a video", false, [this] { return ui().skipButton.get(); },
         "No video available right now"},
        {"continue without a video", true, [this] { return ui().CountButton.get(); },
         "No video available right now"},
    };
    services.ads.videoAvailable = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.engine.scenes().loadNow(ctx.scene(), "Game");
        ctx.simulate(0.2);
        if (c.lose) {
            fall(game().velmoraLevel->saveBricks().front().get());
            ctx.simulate(1);
        }
        Velmora_Toast* toast = Velmora_Toast::Instance;
        ASSERT_NE(toast, nullptr);
        EXPECT_FALSE(toast->showing());
        tap(c.button());
        EXPECT_TRUE(toast->showing());
        EXPECT_EQ(toast->text(), c.toast);
        EXPECT_EQ(services.ads.videos, 0);
        ctx.simulate(Velmora_Toast::HoldSeconds + 2 * Velmora_Toast::FadeSeconds);
        EXPECT_FALSE(toast->showing()) << "it goes by itself";
    }
}

}  // namespace

TEST_F(GameLoopTest, AwayFromTheAppTheCountdownStandsStillAndTheAdSdkIsTold) {
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.simulate(0.2);
    fall(game().velmoraLevel->killBricks().front().get());
    fall(game().velmoraLevel->saveBricks().front().get());
    // Leaves the countdown about 0.7 s in, part way through a second, so both label and ring have
    // something to lose if time ran on.
    ctx.simulate(1.2);
    ASSERT_TRUE(ui().gameOverPopup->activeSelf());
    EXPECT_FALSE(engine::Screen::keepAwake()) << "a lost level lets the display sleep";
    const std::string left = ui().timerText->text;
    const float fill = ui().timerImg->fillAmount;
    away(20);  // longer than the whole countdown
    EXPECT_EQ(ui().timerText->text, left);
    EXPECT_FLOAT_EQ(ui().timerImg->fillAmount, fill);
    EXPECT_FALSE(ui().noThanksText->activeSelf());
    EXPECT_FALSE(veil().showing()) << "a lost level waits by itself: no veil";
    // One pause and one resume, in that order: the service hears of each change once.
    EXPECT_EQ(services.ads.pauses, (std::vector<bool>{true, false}));
    // More than a second, so the label must step down at least once if the countdown has resumed.
    ctx.simulate(1.1);
    EXPECT_NE(ui().timerText->text, left) << "and counts on afterwards";
}

TEST_F(GameLoopTest, ALongPauseInALevelWaitsForATapAndAShortOneGoesStraightOn) {
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.simulate(0.2);
    // Long enough for the veil, so its absence shows that the length alone does not decide: play
    // must have started too.
    away(Velmora_ResumeVeil::ThresholdSeconds + 1);
    EXPECT_FALSE(veil().showing()) << "not in the menu, before play starts";

    EXPECT_FALSE(engine::Screen::keepAwake()) << "the menu lets the display sleep";
    fall(game().velmoraLevel->killBricks().front().get());  // play starts
    EXPECT_TRUE(engine::Screen::keepAwake()) << "a level in play keeps it awake";
    // The same situation a second under the threshold: no veil, and time runs again at once.
    away(Velmora_ResumeVeil::ThresholdSeconds - 1);
    EXPECT_FALSE(veil().showing());
    EXPECT_EQ(engine::Time::timeScale(), 1);

    away(Velmora_ResumeVeil::ThresholdSeconds + 1);
    // The veil is looked for one frame after the return, not in the frame of the return itself.
    ctx.frame();
    ASSERT_TRUE(veil().showing());
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the level waits";
    EXPECT_TRUE(engine::Input::captured()) << "the tap is the veil's, not a move of the hole";
    // Game time, which the time scale holds still. Two simulated seconds later it must be exactly
    // the same, so the veil does not time out and nothing moves behind it.
    const double still = engine::Time::state().time;
    ctx.simulate(2);
    EXPECT_TRUE(veil().showing());
    EXPECT_DOUBLE_EQ(engine::Time::state().time, still);
    ctx.tap({540, 1170});
    ctx.frame();
    ctx.frame();
    EXPECT_FALSE(veil().showing());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(engine::Input::captured());

    // The back key lets the game go on too, and is not taken as the game's back.
    away(Velmora_ResumeVeil::ThresholdSeconds + 1);
    ctx.frame();
    ASSERT_TRUE(veil().showing());
    // Counts the "back" records in the trace; each comparison adds 0 or 1.
    const auto backs = [&] {
        int n = 0;
        for (const auto& j : traced("ui")) n += j["name"] == "back";
        return n;
    };
    // The trace covers the whole test, so only the difference across the key press says anything.
    const int backsBefore = backs();
    ctx.keyPressRelease(engine::Key::Escape);
    ctx.frame();
    ctx.frame();
    EXPECT_FALSE(veil().showing());
    EXPECT_EQ(backs(), backsBefore);
}

TEST_F(GameLoopTest, APauseDuringAFullScreenAdvertisementKeepsItsCountdown) {
    AdService::install(std::make_unique<StandInAdService>());
    auto& sdk = static_cast<StandInAdService&>(AdService::current());
    // Set up before the scene loads, so that it hears everything the advertisement logs.
    engine::LogCapture log;
    ctx.engine.scenes().loadNow(ctx.scene(), "Game");
    ctx.simulate(1.5);
    fall(game().velmoraLevel->killBricks().front().get());  // play starts
    ASSERT_TRUE(sdk.isRewardedVideoAvailable());
    // Started straight from the service, with no loss and no button, so a level in play lies
    // beneath the advertisement.
    sdk.showRewardedVideo();
    StandInAdView* view = sdk.view();
    ASSERT_TRUE(view->fullScreenShowing());
    ctx.simulate(2);
    // If time away counted for the video, the reward event could be logged by now; the checks
    // after the return rule that out.
    away(30);
    ctx.frame();
    EXPECT_TRUE(view->fullScreenShowing());
    EXPECT_FALSE(log.contains("RewardedVideoAdRewardedEvent")) << "the video did not run meanwhile";
    EXPECT_FALSE(veil().showing()) << "the advertisement holds the screen, not the veil";
    // With the 2 s shown before the pause this makes RewardedSeconds - 0.5 on screen, so no reward
    // is due yet. The further second reaches RewardedSeconds + 0.5 and it must have come.
    ctx.simulate(StandInAdView::RewardedSeconds - 2 - 0.5);
    EXPECT_FALSE(log.contains("RewardedVideoAdRewardedEvent"));
    ctx.simulate(1);
    EXPECT_TRUE(log.contains("RewardedVideoAdRewardedEvent")) << "it ends on its own time";
}
