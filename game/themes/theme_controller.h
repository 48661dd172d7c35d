#pragma once
/// The chosen scenery theme: kept in VelmoraTheme (read by the palette, the drone and the shop at
/// any time), stored under "theme_key", broadcast on onThemeChanged, and shown in the camera's
/// background colour. At creation it keeps the running platform's background object and
/// destroys the other one.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/single.h"
#include "game/common/events.h"
#include "game/common/theme.h"

namespace engine {
class GameObject;
}

class Velmora_ThemeController : public engine::Component {
public:
    static constexpr const char* ThemeKey = "theme_key";
    static constexpr int ThemeCount = 5;
    /// The camera background of the Space theme.
    static constexpr std::string_view SpaceSky = "110825";

    static inline engine::Single<Velmora_ThemeController> Instance;
    /// The theme in force. A stored value outside 0..4 is kept as it is: themed objects then
    /// show no variant.
    static inline Velmora_Theme VelmoraTheme = Velmora_Theme::Default;

    // Set in the scene.
    engine::Ref<engine::GameObject> androidBG;
    engine::Ref<engine::GameObject> iosBG;

    /// Carries the new theme's value.
    Velmora_SendInt onThemeChanged;

    /// Selects a theme: in normal mode stores it and raises onThemeChanged; in bonus mode only
    /// lowers VelmoraTheme to Default until the next scene. Sets the camera background either way.
    void changeTheme(Velmora_Theme t);
    static Velmora_Theme GetTheme();
    static void SetTheme(Velmora_Theme theme);
    /// The theme's name as the shop's keys and the trace spell it ("Space"); "" outside 0..4.
    static std::string_view themeName(Velmora_Theme theme);

protected:
    void awake() override;
    void onDestroy() override;
};
