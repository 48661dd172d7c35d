// Nothing starts by itself: from a launch (the splash hands over to the Game scene), 20 s of idle
// game time on any shipped level leave every Kill and Save object where the level put it, count
// no fall, and keep the menu showing. Every shipped level, normal and bonus, in shards that ctest
// runs side by side; under the sanitizers a sample from early, middle and late levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/common/layers.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/game_fixture.h"
#include "game/ui/interface_controller.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;

// Also the number of names in the sanitizer sample below. With more shards than names, a shard
// would play nothing and fail its last check.
constexpr int kShards = 8;
// Game time, advanced by simulate(), not time on the wall clock.
constexpr double kIdleSeconds = 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSampleOnly = true;
#else
constexpr bool kSampleOnly = false;
#endif

// Normal levels come first, then bonus levels, 219 names in all. The order matters because the
// shards pick by index.
std::vector<std::string> shippedLevels() {
    std::vector<std::string> names;
    if (kSampleOnly) return {"1", "11", "17", "23", "45", "150", "b1", "b7"};  // one a shard
    for (int n = 1; n <= 200; ++n) names.push_back(std::to_string(n));
    for (int n = 1; n <= 19; ++n) names.push_back("b" + std::to_string(n));
    return names;
}

// The Fallen layers count as well, so an object already on its way down when the list is taken is
// still watched.
bool isBrick(int layer) {
    using L = Velmora_Layers;
    return layer == int(L::KillBrick) || layer == int(L::SaveBrick) ||
           layer == int(L::KillFallen) || layer == int(L::SaveFallen);
}

// The name is a copy because the object may be gone when the fault is reported. The reference then
// reads as null, which is how a swallowed object is recognised.
struct Placed {
    engine::Ref<engine::GameObject> object;
    std::string name;
    engine::Vec3 position;
};

// Launches the game on one level and waits, untouched; returns what moved or happened.
std::vector<std::string> idleFromLaunch(const std::string& level) {
    // One shard launches many levels within a single test, and the game's static state outlives
    // each Engine. Without this reset a level would start with what the previous one left behind.
    gametest::resetLaunchState();
    engine::Engine engine;
    scenes::registerAll(engine.scenes());
    const bool bonus = level.starts_with("b");
    Velmora_GameConfig::Mode = bonus ? Velmora_GameMode::Bonus : Velmora_GameMode::Normal;
    // A normal level is named directly through CSV. A bonus level leaves CSV empty and is stored
    // as a bonus order with a single chain, so whatever bonus index is opened wraps to that level.
    Velmora_GameConfig::CSV = bonus ? "" : level;
    if (bonus) engine::Prefs::setString("bonus_level_order", level);

    std::vector<std::string> faults;
    engine.scenes().loadNow(engine.scene(), 0);
    // The limit of 600 frames turns a launch that gets stuck into a reported fault instead of an
    // endless loop.
    for (int f = 0; f < 600 && engine.scenes().activeName() != "Game"; ++f) engine.frame();
    Velmora_GameController* game = Velmora_GameController::instance;
    Velmora_InterfaceController* ui = Velmora_InterfaceController::Instance;
    if (!game || !ui || !ui->settingsButton)
        return {"the launch did not hand over to the Game scene"};
    engine.frame();  // the level's objects are built and enabled
    int started = 0, fallen = 0;
    game->onGameStarted.add([&] { ++started; });
    game->onObjectFallen.add([&](engine::GameObject*) { ++fallen; });
    // Game over feeds the same counter as a fallen object, which is why the fault text below
    // speaks of both Kill and Save.
    game->onGameOver.add([&] { ++fallen; });
    const engine::Vec2 menu =
        ui->settingsButton->getComponent<engine::RectTransform>()->anchoredPosition;

    // The list is taken after the frame that builds the level. Inactive objects and bodies on
    // other layers are left out.
    std::vector<Placed> placed;
    for (engine::Rigidbody* body : engine.scene().findObjectsOfType<engine::Rigidbody>()) {
        engine::GameObject& o = body->gameObject();
        if (o.activeInHierarchy() && isBrick(o.layer()))
            placed.push_back({&o, o.name, o.transform().position()});
    }
    // With an empty list the position loop would pass without having checked anything.
    if (placed.empty()) faults.push_back("no objects to watch");

    const double idleFrom = engine::Time::time();
    engine.simulate(kIdleSeconds);
    // If the clock stood still, nothing could move and every other check would pass for the wrong
    // reason. The 0.1 s leaves room for rounding to whole frames.
    if (engine::Time::time() - idleFrom < kIdleSeconds - 0.1)
        faults.push_back("the game clock did not run");
    // The null test has to come first, since a swallowed object has no position to read. Shifts of
    // up to 0.01 units are accepted as physics settling.
    for (const Placed& p : placed) {
        if (!p.object)
            faults.push_back(p.name + " was swallowed");
        else if (glm::distance(p.object->transform().position(), p.position) > 0.01f)
            faults.push_back(p.name + " moved");
    }
    if (started) faults.push_back("the game started " + std::to_string(started) + " times");
    if (fallen) faults.push_back(std::to_string(fallen) + " objects fell (Kill or Save)");
    // Compared exactly: while nobody touches the screen, nothing should write this position at
    // all.
    if (ui->settingsButton->getComponent<engine::RectTransform>()->anchoredPosition != menu)
        faults.push_back("the menu slid away");
    // The hint is optional, so a scene without one is no fault. An alpha below 0.5 counts as
    // faded.
    if (ui->swipeImage && ui->swipeImage->color().a < 0.5f)
        faults.push_back("the swipe hint faded");
    return faults;
}

class IdleStartTest : public testing::TestWithParam<int> {};

TEST_P(IdleStartTest, IdleLevelsStayAsBuiltAndTheMenuShows) {
    const std::vector<std::string> levels = shippedLevels();
    const int shard = GetParam();
    int played = 0;
    // Steps through the list by the shard count, so shard 0 takes entries 0, 8, 16 and so on. Each
    // level belongs to exactly one shard, and the long late levels are spread out.
    for (std::size_t i = static_cast<std::size_t>(shard); i < levels.size(); i += kShards) {
        const std::string& name = levels[i];
        // A level file that is not there ends the shard with its name, before a launch is tried
        // with it.
        ASSERT_TRUE(
            fs::exists(fs::path(VELMORA_SOURCE_DIR) / "assets" / "Levels" / (name + ".txt")))
            << name;
        const std::vector<std::string> faults = idleFromLaunch(name);
        // Faults are added without stopping, so one bad level does not hide those after it in the
        // shard.
        for (const std::string& f : faults) ADD_FAILURE() << "level " << name << ": " << f;
        ++played;
    }
    EXPECT_GT(played, 0);
}

// The range excludes its end, which gives shards 0 to 7 as separate tests that ctest can run in
// parallel.
INSTANTIATE_TEST_SUITE_P(Shards, IdleStartTest, testing::Range(0, kShards));

}  // namespace
