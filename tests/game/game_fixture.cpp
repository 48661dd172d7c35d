/*
 * Sets up the worlds the game's tests run in and returns the game's static state to fixed values
 * between them. There are three set-ups, from light to full: a bare scene whose controller is
 * disabled, an inactive controller for code that only needs one to exist, and the real Game scene
 * playing levels from a private folder. They all meet at the controller's static instance, and the
 * chain to play passes through the static config. That shared state outlives a scene, which is why
 * the reset covers it by hand.
 */
#include "game/game_fixture.h"

#include <unistd.h>

#include <fstream>

#include "engine/assets/assets.h"
#include "game/core/constants.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/core/game_data.h"
#include "game/core/level.h"
#include "game/core/platform.h"
#include "game/motion/color_manager.h"
#include "game/motion/moves.h"
#include "game/motion/popup_controller.h"
#include "game/services/ad_pacing.h"
#include "game/services/rate_us.h"
#include "game/themes/color_palette.h"
#include "game/themes/colored_object.h"
#include "game/themes/haptic.h"
#include "game/themes/nimb_canvas_scaler.h"
#include "game/themes/player_options.h"
#include "game/themes/theme_controller.h"
#include "game/themes/variant.h"
#include "game/tools/admin_config.h"
#include "game/tools/admin_item.h"
#include "game/tools/admin_menu.h"
#include "game/tools/input_field_object.h"
#include "game/ui/coin_master.h"
#include "scenes/game_scene.h"
#include "tests/platform/platform_launch_state.h"

namespace gametest {
namespace {
// Initialising this constant is what makes the call, before main runs; nothing reads the value,
// hence maybe_unused.
[[maybe_unused]] const bool registered = testutil::resetAroundEveryTest(resetLaunchState);
}  // namespace

// A new mutable static in the game needs a line here, or the value one test leaves behind becomes
// the next one's starting point.
void resetLaunchState() {
    Velmora_GameConfig::LevelToOpen = 0;
    Velmora_GameConfig::BonusLevelToOpen = 0;
    Velmora_GameConfig::LevelIndex = 0;
    Velmora_GameConfig::Mode = Velmora_GameMode::Normal;
    Velmora_GameConfig::CSV.clear();
    Velmora_GameController::count = 0;
    Velmora_CoinMaster::LastCoins = 0;
    Velmora_CoinMaster::ShownBalance = -1;
    Velmora_Constants::BonusTime = 30;
    Velmora_GameData::DATA.clear();
    Velmora_GameData::BONUSDATA.clear();
    Velmora_GameData::FIRST.clear();
    Velmora_GameData::array.clear();
    Velmora_GameData::bonusArray.clear();
    Velmora_GameData::nonPlayed.clear();

    Velmora_ThemeController::VelmoraTheme = Velmora_Theme::Default;
    Velmroa_ColorPalette::_needRefresh = true;
    Velmora_ColoredObject::palette = nullptr;
    Velmora_Variant::Offset = -1;
    Velmora_Variant::index = 0;
    Velmora_ColorManager::colorCache.reset();
    Velmora_NimbCanvasScaler::offsetMin = engine::Vec2(0);
    Velmora_NimbCanvasScaler::offsetMax = engine::Vec2(0);
    Velmora_PopupController::animtime = 0.15f;
    Velmora_PopupController::maxAlpha = 0.7f;
    Velmora_Haptic::HapticOn = false;
    Velmora_Haptic::ResetCoolDown();

    Velmora_AdManager::resetStatics();
    Velmora_RateUs::ShowRateUs = false;
    Velmora_RateUs::dayOfYear = nullptr;
    Velmora_AdminMenu::Admin = false;
    Velmora_AdminConfig::CustomColorOn = false;
    Velmora_AdminConfig::CustomColors.clear();

    // These lists are static, so a handler left in one would outlive the test that added it, along
    // with whatever it captured.
    Velmora_AdminItem::OnStringChanged.clear();
    Velmora_AdminItem::OnBoolChanged.clear();
    Velmora_InputFieldObject::OnValueUpdated.clear();
    Velmora_PlayerOptions::onChanged.clear();

    testutil::resetPlatformLaunchState();
}

HoleContext::HoleContext(int screenWidth, int screenHeight) {
    setScreen(screenWidth, screenHeight);
    scene().createObject("moves")->addComponent<Velmora_Moves>();
    // Disabled, it wakes (and so is the scene's controller with its events) but never starts,
    // so it builds no chain.
    controller = build<Velmora_GameController>(
        scene().createObject("controller"), [](Velmora_GameController& c) { c.setEnabled(false); });
}

HoleContext::~HoleContext() {
    // The list is copied first, so destroying a root cannot disturb the loop.
    const std::vector<engine::GameObject*> roots = scene().roots();
    for (engine::GameObject* root : roots) scene().destroyImmediate(root);
}

void HoleContext::setScreen(int width, int height) {
    engine::Screen::set(width, height, engine::Rect{0, 0, float(width), float(height)});
}

// Every marker's position already includes z: with z 10, halfWidth 2 and halfLength 5, right is
// given x 2, top z 15 and bot z 5.
PlatformParts HoleContext::platform(float z, float halfWidth, float halfLength) {
    engine::GameObject* root = object("platform", engine::Vec3(0, 0, z));
    auto* platform = build<Velmora_Platform>(root, [&](Velmora_Platform& p) {
        p.center = &object("center", engine::Vec3(0, 0, z), &root->transform())->transform();
        p.right = &object("right", engine::Vec3(halfWidth, 0, z), &root->transform())->transform();
        p.top = &object("top", engine::Vec3(0, 0, z + halfLength), &root->transform())->transform();
        p.bot = &object("bot", engine::Vec3(0, 0, z - halfLength), &root->transform())->transform();
    });
    auto* level = build<Velmora_Level>(object("level", engine::Vec3(0, 0, z), &root->transform()),
                                       [&](Velmora_Level& l) { l.velmoraPlatform = platform; });
    // Platform and level point at each other; this half of the link has to wait until the level
    // exists.
    platform->velmoraLevel = level;
    return {platform, level};
}

DormantGame::DormantGame(engine::Scene& scene) : _scene(scene) {
    engine::GameObject* obj = scene.createObject("dormant game");
    // Inactive before the component is added, so the controller does not wake; that is why the
    // instance is set by hand below.
    obj->setActive(false);
    scene.dontDestroyOnLoad(obj);  // tests reload scenes; the controller stays
    controller = obj->addComponent<Velmora_GameController>();
    Velmora_GameController::instance = controller;
}

// The returned reference is a live count, valid while this object lives. Call it once: a second
// call adds another handler, and each win would then count twice.
const int& DormantGame::chainOfOneClearedLevel() {
    engine::GameObject* levelObject = _scene.createObject("level");
    controller->velmoraLevel = levelObject->addComponent<Velmora_Level>();
    controller->levels = {levelObject};
    controller->onGameWin.add([this] { ++_wins; });
    return _wins;
}

GameContext::GameContext(std::unique_ptr<engine::Platform> platform)
    : EngineContext(std::move(platform)),
      _root(std::filesystem::temp_directory_path() /
            ("velmora-core-" + std::to_string(::getpid()))) {
    // Made up front because an ofstream does not create missing folders. The process id in the
    // root's name keeps test processes running side by side apart.
    std::filesystem::create_directories(_root / "Levels");
    engine::Assets::setRoot(_root.string());
    engine.scenes().add("Game", 1, scenes::buildGame);
}

GameContext::~GameContext() {
    std::filesystem::remove_all(_root);
}

void GameContext::writeFile(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // following play() loads it. An existing file of that name is replaced.
    std::ofstream(_root / "Levels" / name) << text;
}

// Only the chain is set here; a test that wants another Mode or LevelIndex sets it before the
// call. The reference is good until the scene is loaded again, which brings a new controller.
Velmora_GameController& GameContext::play(const std::string& chain) {
    Velmora_GameConfig::CSV = chain;
    engine.scenes().loadNow(engine.scene(), "Game");
    engine.frame();
    return *Velmora_GameController::instance;
}

// Looks the instance up on each call, so it still gives the current controller after a reload.
// Needs a play() first, as the pointer is not checked.
Velmora_GameController& GameContext::controller() {
    return *Velmora_GameController::instance;
}

}  // namespace gametest
