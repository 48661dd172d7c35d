#pragma once
/// Owns the shared materials of the colour slots and recolours them from a palette text. The
/// materials keep their colours across scene loads, so a scene recolours only when a refresh
/// is pending (_needRefresh, true at process start) or a theme event asks. Bonus scenes also
/// cycle the LightColor material through the colour wheel and fix the door and hole colours.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/single.h"
#include "game/common/object_color.h"
#include "game/common/theme.h"
#include "game/themes/palette.h"

namespace engine {
class Material;
}
class Velmora_GameController;
class Velmora_Level;
class Velmora_ThemeController;

class Velmroa_ColorPalette : public engine::Component {
public:
    static constexpr std::string_view BonusPalette = "ffec06,ff2424,080808,080808,504f52";
    static constexpr std::size_t SlotCount = 7;

    static inline engine::Single<Velmroa_ColorPalette> Instance;
    static inline bool _needRefresh = true;

    // Set in the scene.
    std::shared_ptr<engine::Material> water;
    /// One material per Velmora_ObjectColor slot, indexed by the slot's value.
    std::vector<std::shared_ptr<engine::Material>> objectMaterials;
    std::shared_ptr<engine::Material> defaultBG;

    /// The palette last applied.
    Velmora_Palette velmoraPalette;

    /// Raised after a theme change or a custom palette was applied.
    engine::Event<> onThemeChanged;

    Velmroa_ColorPalette();

    /// Row 0 is the bonus palette; rows 1 to 4 hold palettes that no rule selects.
    const std::array<std::string, 5>& themePalettes() const { return _themePalettes; }
    /// The palette text a refresh applies in the current mode: the same for every theme.
    std::string_view paletteText(Velmora_Theme theme) const;

    /// The shared material of a slot; null, with a log line, when the scene set none.
    std::shared_ptr<engine::Material> GetMaterial(Velmora_ObjectColor color) const;
    void changeTheme();
    /// Applies five comma-separated hex colours (fewer: the default palette). A malformed entry
    /// changes nothing and raises nothing, with a log line.
    void customTheme(const std::string& allColorHex);
    void refreshTheme();
    static void prepareRefrash();

    void handleGameWin();
    void handleNewGame(Velmora_Level* level);
    void handleThemeChanged(int t);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void randomTheme();
    /// Builds and applies a palette; false (nothing changed) when the text is malformed.
    bool applyPalette(std::string_view text);
    void setMaterialColors();
    engine::Routine gazino();

    std::array<std::string, 5> _themePalettes;
    engine::Ref<Velmora_GameController> _controller;
    engine::Ref<Velmora_ThemeController> _themes;
};
