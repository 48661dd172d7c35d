/*
 * Turns what is typed or clicked in the popup into changes to the game configuration, the stored
 * progress, the camera and the palette. Level jumps and typed chains set static configuration
 * first and then load the "Game" scene, while camera and colour edits arrive through static events
 * and act on the running scene. Colours pass through the preference store: an item saves its text,
 * its event reaches the menu, and setColors reads the stored colours together. The Admin switch is
 * tested in awake, update and the popup toggle, not in the other handlers.
 */
#include "game/tools/admin_menu.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "game/core/game_config.h"
#include "game/core/game_data.h"
#include "game/core/prefs_manager.h"
#include "game/motion/color_manager.h"
#include "game/services/ad_pacing.h"
#include "game/themes/color_palette.h"
#include "game/tools/admin_config.h"
#include "game/tools/admin_item.h"
#include "game/tools/input_field_object.h"

namespace {

// Returns a view into the caller's text, so that text must outlive the result. A text of blanks
// alone comes back empty, which the callers refuse.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A finite decimal number, the whole text (blanks around it aside).
std::optional<float> parseFinite(std::string_view text) {
    text = trimmed(text);
    // std::from_chars takes a minus sign but no plus sign, so a typed "+" is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float x = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    // The end check refuses trailing text such as "12a", and the finite check is needed because
    // std::from_chars also reads "inf" and "nan" as numbers.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(x))
        return std::nullopt;
    return x;
}

}  // namespace

std::optional<int> Velmora_AdminMenu::parseLevelNumber(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // A number too large for int sets ec and is refused instead of wrapping. "7" and " +7 " both
    // give 7; "0", "7.5" and an empty text give nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 1)
        return std::nullopt;
    return n;
}

std::optional<std::string> Velmora_AdminMenu::safeChain(std::string_view csv) {
    // Each name becomes "Levels/<name>.txt": a name that is empty, absolute, or holds a
    // separator or a parent step could read a file outside the level folder.
    std::string chain;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = csv.find(',', from);
        // Without a further comma the count becomes huge and substr cuts it at the end of the
        // text. After a trailing comma, from equals the text's size, which substr allows, and the
        // empty name is then refused. So "a, b" gives "a,b", while "a,,b" and "a," give nothing.
        const std::string_view name = trimmed(csv.substr(from, comma - from));
        if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
            name.find("..") != std::string_view::npos ||
            name.find('\0') != std::string_view::npos ||
            std::filesystem::path(std::string(name)).is_absolute())
            return std::nullopt;
        chain += name;
        if (comma == std::string_view::npos) return chain;
        chain += ',';
        from = comma + 1;
    }
}

void Velmora_AdminMenu::awake() {
    Instance = this;
    // Runs before anything looks at the switch, so the colour keys hold a value even when the menu
    // stays hidden.
    setDefaults();
    if (hiddenButton) hiddenButton->setActive(Admin);
    if (fps) fps->gameObject().setActive(Admin);
    if (!Admin && adminPopup) adminPopup->setActive(false);
}

void Velmora_AdminMenu::start() {
    // These events are static, so one subscription hears every sender. Broadcasts made before this
    // point do not reach the menu.
    Velmora_InputFieldObject::OnValueUpdated.add(this, &Velmora_AdminMenu::handleValueChanged);
    Velmora_AdminItem::OnBoolChanged.add(this, &Velmora_AdminMenu::handleBoolChanged);
    Velmora_AdminItem::OnStringChanged.add(this, &Velmora_AdminMenu::handleStringChanged);
}

void Velmora_AdminMenu::onDestroy() {
    Velmora_InputFieldObject::OnValueUpdated.remove(this, &Velmora_AdminMenu::handleValueChanged);
    Velmora_AdminItem::OnBoolChanged.remove(this, &Velmora_AdminMenu::handleBoolChanged);
    Velmora_AdminItem::OnStringChanged.remove(this, &Velmora_AdminMenu::handleStringChanged);
    // Cleared only when it still points here, so destroying an older menu does not wipe out a
    // newer one that has taken its place.
    if (Instance == this) Instance = nullptr;
}

void Velmora_AdminMenu::update() {
    if (!Admin) return;
    if (fps) {
        // A frame of 0.02 s shows "50". A delta of zero leaves the label blank instead of dividing
        // by zero.
        const float dt = engine::Time::deltaTime();
        fps->text = dt > 0 ? fmt::format("{:.0f}", 1.0f / dt) : "";
    }
    if (engine::Input::keyDown(engine::Key::T)) applyCameraPreset();
}

void Velmora_AdminMenu::applyCameraPreset() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    camera->fieldOfView = fow;
    // Yaw and roll go to zero, and the position below sets x to zero, so the preset replaces the
    // whole local pose and not just the pitch.
    camera->transform().setLocalEulerAngles({angle, 0, 0});
    camera->transform().setLocalPosition({0, height, distance});
}

void Velmora_AdminMenu::toggleAdminPopup() {
    if (!Admin || !adminPopup) return;
    adminPopup->setActive(!adminPopup->activeSelf());
}

void Velmora_AdminMenu::onLevelClicked() {
    if (!levelNo) return;
    const auto n = parseLevelNumber(levelNo->text);
    if (!n) {
        engine::Log::warning(fmt::format(
            "admin: \"{}\" is not a level number (1 or more); level kept", levelNo->text));
        return;
    }
    // A jump names a chain of the catalogue. A number past its end would be stored as the
    // player's progress and wrap to some chain of a later lap (999999999 played chain 124);
    // a player's state past the catalogue is set with `velmora prefs set level`.
    const std::string_view order = Velmora_PrefsManager::DefaultLevelOrder;
    // With no catalogue loaded, the '|' marks in the default order are counted in its place.
    const std::size_t chains = Velmora_GameData::array.empty()
                                   ? std::size_t(std::count(order.begin(), order.end(), '|'))
                                   : Velmora_GameData::array.size();
    // The cast cannot wrap, because parseLevelNumber lets through only numbers of 1 or more.
    if (static_cast<std::size_t>(*n) > chains) {
        engine::Log::warning(fmt::format(
            "admin: there is no level {}: the catalogue has {} chains; level kept", *n, chains));
        return;
    }
    // Typed numbers start at 1 and stored ones at 0: typing 5 opens and saves 4. All three values
    // are set before the scene load that follows.
    Velmora_GameConfig::LevelToOpen = *n - 1;
    Velmora_GameConfig::LevelIndex = 0;
    Velmora_PrefsManager::SetLevel(*n - 1);
    engine::SceneManager::loadScene("Game");
}

void Velmora_AdminMenu::goCsv() {
    if (!csvNo) return;
    // The trimmed chain is what gets stored, not the raw field text, so the names that were
    // checked are the ones used.
    std::optional<std::string> chain = safeChain(csvNo->text);
    if (!chain) {
        engine::Log::warning(fmt::format(
            "admin: \"{}\" is not a chain of level names (empty names and paths are refused)",
            csvNo->text));
        return;
    }
    Velmora_GameConfig::CSV = std::move(*chain);
    engine::SceneManager::loadScene("Game");
}

void Velmora_AdminMenu::testInterstitial() {
    if (!Velmora_AdManager::instance) {
        engine::Log::warning(
            "admin: no ad pacing component is registered; test interstitial skipped");
        return;
    }
    Velmora_AdManager::instance->ShowTestInterstitial();
}

void Velmora_AdminMenu::testRewarded() {
    if (!Velmora_AdManager::instance) {
        engine::Log::warning("admin: no ad pacing component is registered; test rewarded skipped");
        return;
    }
    Velmora_AdManager::instance->showRewarded(nullptr);
}

void Velmora_AdminMenu::handleValueChanged(const std::string& key, const std::string& value) {
    // The number is checked before the key, so unreadable text is refused whatever it was meant
    // for.
    const auto x = parseFinite(value);
    if (!x) {
        engine::Log::warning(
            fmt::format("admin: camera {} \"{}\" is not a number; kept", key, value));
        return;
    }
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    engine::Transform& t = camera->transform();
    // Height and distance each replace one coordinate, so the current position is read first to
    // keep the other two.
    engine::Vec3 p = t.localPosition();
    if (key == "fow") {
        // A field of view of 180 degrees or more turns the projection inside out.
        if (*x <= 0 || *x >= 180) {
            engine::Log::warning(fmt::format(
                "admin: camera field of view \"{}\" is not between 0 and 180 degrees; kept",
                value));
            return;
        }
        camera->fieldOfView = *x;
    } else if (key == "angle") {
        t.setLocalEulerAngles({*x, 0, 0});
    } else if (key == "height") {
        t.setLocalPosition({p.x, *x, p.z});
    } else if (key == "distance") {
        t.setLocalPosition({p.x, p.y, *x});
    } else {
        // An unknown key leaves the camera wholly untouched, far clip included.
        return;
    }
    camera->farClip = 100;
}

void Velmora_AdminMenu::handleBoolChanged(Velmora_ConfigKey key, bool value) {
    // Only the override switch is a yes-or-no setting here. The flag must be set before setColors,
    // which branches on it.
    if (key != Velmora_ConfigKey::CustomColor) return;
    Velmora_AdminConfig::CustomColorOn = value;
    setColors();
}

// The sent value is not needed: the item has already stored it, and setColors reads all five
// colours again. While the override is off, an edit is kept in the store and only the theme is
// refreshed.
void Velmora_AdminMenu::handleStringChanged(Velmora_ConfigKey key, const std::string& /*value*/) {
    if (key == Velmora_ConfigKey::CustomColor) return;
    setColors();
}

void Velmora_AdminMenu::setColors() {
    auto* palette = Velmroa_ColorPalette::Instance.get();
    if (!Velmora_AdminConfig::CustomColorOn) {
        if (palette) palette->refreshTheme();
        return;
    }
    auto stored = [](Velmora_ConfigKey k) {
        // The fallback applies only to a missing key; setDefaults normally has filled these in
        // already.
        return engine::Prefs::getString(Velmora_AdminItem::keyName(k), "ffffffff");
    };
    // The palette receives plain positions without names, so the order friend, enemy, platform,
    // pipe, camera must be kept.
    const std::string text =
        fmt::format("{},{},{},{},{}", stored(Velmora_ConfigKey::FriendColor),
                    stored(Velmora_ConfigKey::EnemyColor), stored(Velmora_ConfigKey::PlatformColor),
                    stored(Velmora_ConfigKey::PipeColor), stored(Velmora_ConfigKey::CameraColor));
    if (palette) palette->customTheme(text);
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // Texts are checked when edited, not when read back from the store, so the conversion can
    // still throw. The palette has been handed its colours by then, and only the background keeps
    // its old value.
    try {
        camera->backgroundColor =
            Velmora_ColorManager::Color(stored(Velmora_ConfigKey::CameraColor));
    } catch (const std::invalid_argument&) {
        engine::Log::warning("admin: the stored camera colour is not a colour; background kept");
    }
}

void Velmora_AdminMenu::setDefault(Velmora_ConfigKey key) {
    const char* name = Velmora_AdminItem::keyName(key);
    // An empty text counts as missing. Any other stored text is kept, so a chosen colour survives
    // the next creation of the menu.
    if (engine::Prefs::getString(name, "").empty()) engine::Prefs::setString(name, "ffffff");
}

void Velmora_AdminMenu::setDefaults() {
    // CustomColor is left out because it is stored as an integer by its toggle, not as a colour
    // text.
    for (auto key : {Velmora_ConfigKey::CameraColor, Velmora_ConfigKey::FriendColor,
                     Velmora_ConfigKey::PipeColor, Velmora_ConfigKey::PlatformColor,
                     Velmora_ConfigKey::EnemyColor})
        setDefault(key);
}
