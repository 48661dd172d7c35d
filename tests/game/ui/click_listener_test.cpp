// The button handlers: retry once per level, next level, skip paid by a rewarded video, no
// thanks, the store page and the screenshot key.
#include "game/ui/click_listener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_config.h"
#include "game/game_fixture.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_services.h"
#include "game/services/mediation_ad_manager.h"

namespace {

// Calls the button handlers, or presses their keys, and watches what they leave behind: scene
// loads, stored preferences, calls on the fake services and log lines. SetUp registers a "Game"
// scene whose loader counts itself and makes a new listener, loads it once and then clears the
// counters, so each test counts from zero. A load asked for by a handler takes effect only in the
// following frame, which is why endFrame comes before the counts are read. Each load replaces the
// listener, so tests fetch it anew through clicks.
class ClickListenerTest : public ::testing::Test {
protected:
    testutil::EngineContext ctx;
    FakeServices services;
    gametest::DormantGame game{ctx.scene()};
    int gameLoads = 0;

    void SetUp() override {
        ctx.scene().createObject("ads")->addComponent<AdManager>();  // survives the reloads
        // Each load of "Game" brings a new listener, as the real scene does.
        ctx.engine.scenes().add("Game", 1, [this](engine::Scene& s) {
            ++gameLoads;
            s.createObject("clicks")->addComponent<Velmora_ClickListener>();
        });
        ctx.engine.scenes().loadNow(ctx.scene(), "Game");
        ctx.frame();  // the front adds its SDK adapter
        // Without a wait between ads, the interstitial of the no-thanks button can show at once.
        AdManager::instance->setInterval(0);
        ctx.frame();  // the interval has run out
        gameLoads = 0;
        services.promo.requested = 0;  // the front's own at start-up
    }
    // Read on every call, never kept: after a reload an older pointer would belong to the scene
    // before it.
    Velmora_ClickListener* clicks() const { return Velmora_ClickListener::Instance; }
    /// Runs the frame in which a scene load asked for takes effect.
    void endFrame() { ctx.frame(); }
    // A count that was never stored reads as 0, which means the retry is still unused.
    int reward() const { return engine::Prefs::getInt("Reward", 0); }
};

TEST_F(ClickListenerTest, RetryWorksOncePerLevelUntilTheNextLevelResetsIt) {
    engine::LogCapture log;
    Velmora_GameConfig::LevelIndex = 1;  // the lost level's position is kept for the replay
    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(reward(), 1);
    EXPECT_TRUE(log.contains("0"));
    // A retry keeps the position within the level, while going on to the next level sets it back
    // to 0, as checked further down.
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 1);

    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 1) << "the second retry of a level is refused";
    EXPECT_EQ(reward(), 1);

    // Starts from a bonus level, so that one click has to show three things: the mode returns to
    // Normal, the bonus counter goes from 2 to 3 and the retry count is cleared.
    Velmora_GameConfig::Mode = Velmora_GameMode::Bonus;
    engine::Prefs::setInt("bonus_level", 2);
    clicks()->onNextLevelClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 2);
    EXPECT_EQ(reward(), 0);
    EXPECT_EQ(Velmora_GameConfig::Mode, Velmora_GameMode::Normal);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_EQ(engine::Prefs::getInt("bonus_level", 0), 3);
    EXPECT_EQ(services.promo.requested, 1);

    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 3) << "a new level has its own retry";
}

TEST_F(ClickListenerTest, ADamagedNegativeRetryCountBuysNoExtraRetries) {
    // Counting up from -4 to 1 would allow five retries. The negative count has to act like 0
    // instead: one retry passes and the stored value becomes 1.
    engine::Prefs::setInt("Reward", -4);
    clicks()->onRetryClicked();
    clicks()->onRetryClicked();
    endFrame();
    EXPECT_EQ(gameLoads, 1);
    // Both clicks fall in the same frame, so a single load alone would not prove the refusal; the
    // count staying at 1 does.
    EXPECT_EQ(reward(), 1);
}

TEST_F(ClickListenerTest, SkipHappensOnlyWhenTheRewardedVideoPays) {
    Velmora_GameConfig::LevelToOpen = 6;
    // The click only asks for the video. The level stays at 6 and nothing loads, even after a full
    // frame.
    clicks()->OnClickSkipButtton();
    EXPECT_EQ(services.ads.videos, 1);
    EXPECT_EQ(MediationAdManager::Instance->RewardType, "levelskip");
    endFrame();
    EXPECT_EQ(gameLoads, 0);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 6);
    // The fake pays the reward here, and only this moves the level from 6 to 7, both in the
    // running game and in the stored progress.
    services.ads.earn();
    endFrame();
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(Velmora_GameConfig::LevelToOpen, 7);
    EXPECT_EQ(engine::Prefs::getInt("level", 0), 7);
    EXPECT_EQ(services.promo.requested, 1);
}

TEST_F(ClickListenerTest, NoThanksShowsAnInterstitialAndRestartsTheChain) {
    // Set to 1 so that the return to 0 can be seen; unlike a retry, this button does not keep the
    // position.
    Velmora_GameConfig::LevelIndex = 1;
    clicks()->onNoThanksClicked();
    endFrame();
    EXPECT_EQ(services.ads.interstitials, 1);
    EXPECT_EQ(services.promo.requested, 1);
    EXPECT_EQ(Velmora_GameConfig::LevelIndex, 0);
    EXPECT_EQ(gameLoads, 1);
}

TEST_F(ClickListenerTest, RateOpensTheStorePageOfThisApp) {
    engine::LogCapture log;
    // Opening a page leaves nothing else to look at here, so the log line is the evidence.
    clicks()->OpenRate();
    EXPECT_EQ(clicks()->storePage(),
              "https://play.google.com/store/apps/details?id=" + engine::Application::identifier());
    EXPECT_TRUE(log.contains("open url: " + clicks()->storePage()));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Keeps the name as a bare pointer, so it must outlive the object; the string literals used
    // here do.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied before the variable is changed, since the pointer from getenv
        // may not stay valid after setenv.
        if (const char* old = std::getenv(name)) _old = old;
        // Null removes the variable, which is different from setting it to an empty text.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    // Stays empty when the variable was not set, so the destructor knows to remove it rather than
    // restore a value.
    std::optional<std::string> _old;
};

TEST_F(ClickListenerTest, SpaceKeyWritesTheScreenshotWhereAskedOrBesideTheProgress) {
    // The process id keeps test runs at the same time out of each other's folders.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("velmora-shots-" + std::to_string(getpid()));
    // Kept in named strings because the cases and the environment calls hold only pointers into
    // them.
    const std::string askedFolder = (scratch / "asked").string();
    const std::string dataFolder = (scratch / "data").string();
    struct Case {
        const char* askedFolder;  // VELMORA_SCREENSHOT_DIR, null: not set
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {askedFolder.c_str(), scratch / "asked" / "no_ad.png"},
        {nullptr, scratch / "data" / "velmora" / "screenshots" / "no_ad.png"},
    };
    for (const Case& c : cases) {
        // In the second case this clears the variable, so a value set on the machine running the
        // test cannot change the expected folder.
        ScopedEnv asked("VELMORA_SCREENSHOT_DIR", c.askedFolder);
        ScopedEnv data("XDG_DATA_HOME", dataFolder.c_str());
        // A new capture for each case, so that the first case's line cannot satisfy the second.
        engine::LogCapture log;
        ctx.keyPressRelease(engine::Key::Space);
        ctx.simulate(0.1);
        EXPECT_TRUE(log.contains("screenshot not taken (headless): " + c.expected.string()))
            << c.expected;
        // No picture is written without a display, but the folder must have been made, parents
        // included.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected.parent_path()));
        EXPECT_FALSE(log.contains(": no_ad.png"));  // never the bare name, the working folder
    }
    std::filesystem::remove_all(scratch);
}

TEST_F(ClickListenerTest, KeysTypedIntoATextFieldAreTheFieldsNotTheGames) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    ScopedEnv asked("VELMORA_SCREENSHOT_DIR", folder.c_str());
    engine::GameObject* o = ctx.scene().createObject("tell us");
    o->addComponent<engine::RectTransform>();
    auto* field = o->addComponent<engine::InputField>();
    ctx.frame();
    field->activate();
    engine::LogCapture log;
    bool escapeSeen = false;
    // Each queued entry feeds one frame: first Space with its text, then the release together with
    // Escape. The third frame of the loop gets no input.
    ctx.input->next.push_back([](engine::InputState& s) {
        s.keyPress(engine::Key::Space);
        s.typeText("a b");
    });
    ctx.input->next.push_back([](engine::InputState& s) {
        s.keyRelease(engine::Key::Space);
        s.keyPress(engine::Key::Escape);
    });
    for (int i = 0; i < 3; ++i) {
        ctx.frame();
        // Collected frame by frame, because a key counts as newly pressed only in the frame of its
        // press.
        escapeSeen = escapeSeen || engine::Input::keyDown(engine::Key::Escape);
        // The press was really sent, so this shows that the active field keeps it from the game,
        // while Escape still comes through.
        EXPECT_FALSE(engine::Input::keyDown(engine::Key::Space));
    }
    EXPECT_EQ(field->text, "a b");
    EXPECT_FALSE(log.contains("screenshot"));
    EXPECT_TRUE(escapeSeen) << "the back key still acts while typing";

    // The same key now reaches the game and takes the screenshot, so the silence before was due to
    // the field and not to a dead key.
    field->deactivate();  // the keyboard is the game's again
    ctx.keyPressRelease(engine::Key::Space);
    ctx.simulate(0.1);
    EXPECT_TRUE(log.contains("screenshot not taken"));
}

TEST_F(ClickListenerTest, HandlersWithoutTheirSingletonsLogInsteadOfCrashing) {
    engine::LogCapture log;
    // Cleared by hand, since the fixture sets up a game of its own. The handlers must find the
    // gap, log it and return.
    Velmora_GameController::instance = nullptr;
    clicks()->onRestartClicked();
    clicks()->onSettingsClicked();
    EXPECT_TRUE(log.contains("restart: no game controller"));
    EXPECT_TRUE(log.contains("settings: no interface controller"));
}

}  // namespace
