/*
 * Loads the stored theme into a static value that other code reads, and switches it on request.
 * Creation also leaves one platform background in the scene. A normal change updates the static
 * value, the preference, the listeners and then the camera; in bonus mode the preference and the
 * listeners are left out.
 */
#include "game/themes/theme_controller.h"

#include <fmt/format.h>

#include <array>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "game/core/game_config.h"
#include "game/motion/color_manager.h"

void Velmora_ThemeController::awake() {
    Instance = this;
    // The static value outlives the scene, so reading the preference again also undoes the Default
    // that a bonus level may have left in it.
    VelmoraTheme = GetTheme();
    engine::Trace::emit(
        "event", "theme.load",
        {{"theme", static_cast<int>(VelmoraTheme)}, {"name", themeName(VelmoraTheme)}});
    const bool android = engine::Application::isAndroid();
    engine::GameObject* keep = android ? androidBG.get() : iosBG.get();
    engine::GameObject* drop = android ? iosBG.get() : androidBG.get();
    if (keep) keep->setActive(true);
    // If both fields name the same object, the second test keeps it from being destroyed right
    // after it was shown.
    if (drop && drop != keep) scene().destroy(drop);
}

void Velmora_ThemeController::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

Velmora_Theme Velmora_ThemeController::GetTheme() {
    // With nothing stored the result is 0, the Default theme; the cast lets a value outside the
    // known themes through unchanged.
    return static_cast<Velmora_Theme>(engine::Prefs::getInt(ThemeKey, 0));
}

void Velmora_ThemeController::SetTheme(Velmora_Theme theme) {
    engine::Prefs::setInt(ThemeKey, static_cast<int>(theme));
}

std::string_view Velmora_ThemeController::themeName(Velmora_Theme theme) {
    static constexpr std::array<std::string_view, ThemeCount> names{"Default", "Space", "Candy",
                                                                    "Ancient", "City"};
    const int i = static_cast<int>(theme);
    // The range test comes before the index, so a stored 7 gives an empty name instead of a read
    // past the array.
    return i >= 0 && i < ThemeCount ? names[std::size_t(i)] : std::string_view();
}

void Velmora_ThemeController::changeTheme(Velmora_Theme t) {
    engine::Log::info("andar enter thya");
    const bool bonus = Velmora_GameConfig::Mode == Velmora_GameMode::Bonus;
    const int value = static_cast<int>(t);
    if (bonus) {
        // A bonus chain always shows the default scenery; the player's choice stays stored.
        VelmoraTheme = Velmora_Theme::Default;
    } else {
        engine::Log::info("if ni andar entter thya");
        // Set before the listeners run: Velmora_ThemedObject's handler ignores the number it is
        // passed and reads this value.
        VelmoraTheme = t;
        engine::Log::info("theam ne t apiyu");
        SetTheme(t);
        engine::Log::info("theam ne t apiyu pasi theam set kari");
        engine::Log::info("theam ne t apiyu pasi theam set kari 0");
        if (!onThemeChanged.empty()) {
            engine::Log::info("theam ne t apiyu pasi theam set kari sendint null cheak");
            engine::Log::info(std::to_string(value));
            engine::Trace::emit("event", "onThemeChanged",
                                {{"theme", value}, {"name", themeName(t)}});
            onThemeChanged.invoke(value);
        }
    }
    // "theme" is the theme asked for and "shown" the one in force: Space picked in bonus mode is
    // traced as theme 1, shown 0.
    engine::Trace::emit("event", "theme.change",
                        {{"theme", value},
                         {"name", themeName(t)},
                         {"mode", bonus ? "bonus" : "normal"},
                         {"shown", static_cast<int>(VelmoraTheme)}});
    engine::Camera* main = engine::Camera::main();
    // The theme is already in force, and in normal mode stored and broadcast, so returning here
    // skips only the background colour.
    if (!main) {
        engine::Log::warning("theme: no main camera to set the background colour of");
        return;
    }
    main->backgroundColor = VelmoraTheme == Velmora_Theme::Space
                                ? Velmora_ColorManager::Color(SpaceSky)
                                : engine::Color(0, 0, 0, 1);
    if (bonus) main->backgroundColor = engine::Color(0, 0, 0, 1);
}
