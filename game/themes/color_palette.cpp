/*
 * Paints a set of materials from a palette text and hands them out by colour slot. A palette
 * change goes through applyPalette, which parses the text into velmoraPalette, and on to
 * setMaterialColors, which copies the colours to the materials. The _needRefresh flag ties the
 * steps together: a win sets it, and it lets randomTheme repaint under the Default theme too. In
 * bonus mode a routine then keeps cycling the light material's colour.
 */
#include "game/themes/color_palette.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "game/core/game_config.h"
#include "game/core/game_controller.h"
#include "game/motion/color_manager.h"
#include "game/themes/colored_object.h"
#include "game/themes/current_theme.h"
#include "game/themes/theme_controller.h"

namespace {

// The colour wheel of the bonus levels: three sines a third of a turn apart.
constexpr float GreenPhase = 2.0734513f;
constexpr float BluePhase = 4.1469026f;

}  // namespace

// Row 0 must stay the bonus palette, because paletteText picks it by index.
Velmroa_ColorPalette::Velmroa_ColorPalette()
    : _themePalettes{std::string(BonusPalette), "01cefb,fe9404,e6e5ef,f0eff9,ffffff",
                     "b1541f,ffff28,6cdbff,ffffff,ffffff", "35353a,fe49c2,feefc7,d9a875,ffffff",
                     "FFD200,2c2c2d,e4eefe,b1bfd1,ffffff"} {}

void Velmroa_ColorPalette::awake() {
    Instance = this;
    engine::Ref<Velmroa_ColorPalette> self = this;
    // The hook holds a Ref, not a bare pointer, so a call after this component is gone yields no
    // material.
    Velmora_ColoredObject::palette = [self](Velmora_ObjectColor color) {
        const Velmroa_ColorPalette* p = self.get();
        return p ? p->GetMaterial(color) : nullptr;
    };
}

void Velmroa_ColorPalette::start() {
    if (_needRefresh) {
        randomTheme();
        _needRefresh = false;
    }
    // Kept in a member so that onDestroy unsubscribes from the same object, even if the static
    // instance has changed since.
    _controller = Velmora_GameController::instance;
    if (Velmora_GameController* c = _controller.get()) {
        c->onGameWin.add(this, &Velmroa_ColorPalette::handleGameWin);
        c->onNewGame.add(this, &Velmroa_ColorPalette::handleNewGame);
    }
    _themes = Velmora_ThemeController::Instance;
    if (Velmora_ThemeController* t = _themes.get())
        t->onThemeChanged.add(this, &Velmroa_ColorPalette::handleThemeChanged);
    // Comes after the palette is applied, so the routine's colours land on top of it.
    if (bonusMode()) startRoutine(gazino());
}

void Velmroa_ColorPalette::onDestroy() {
    if (Velmora_GameController* c = _controller.get()) {
        c->onGameWin.remove(this, &Velmroa_ColorPalette::handleGameWin);
        c->onNewGame.remove(this, &Velmroa_ColorPalette::handleNewGame);
    }
    if (Velmora_ThemeController* t = _themes.get())
        t->onThemeChanged.remove(this, &Velmroa_ColorPalette::handleThemeChanged);
    // Must run before Instance is cleared, or the test would fail and the hook would stay. If
    // another palette has taken over Instance, its hook is left alone.
    if (Instance == this) Velmora_ColoredObject::palette = nullptr;
    if (Instance == this) Instance = nullptr;
}

std::shared_ptr<engine::Material> Velmroa_ColorPalette::GetMaterial(
    Velmora_ObjectColor color) const {
    // A negative value turns into a huge index here, so the one bounds test below catches it as
    // well.
    const auto slot = static_cast<std::size_t>(color);
    if (slot < objectMaterials.size() && objectMaterials[slot]) return objectMaterials[slot];
    engine::Log::error(fmt::format("colour palette: no material for slot {} ({} set in the scene)",
                                   slot, objectMaterials.size()));
    return nullptr;
}

// Listeners are told even when randomTheme returns early and nothing was repainted; customTheme
// tells them only after a successful parse.
void Velmroa_ColorPalette::changeTheme() {
    randomTheme();
    onThemeChanged.invoke();
}

void Velmroa_ColorPalette::customTheme(const std::string& allColorHex) {
    if (!applyPalette(allColorHex)) return;
    onThemeChanged.invoke();
}

// The flag goes up first so the Default theme is repainted too, and it stays up, so a later start
// repaints again. Listeners are not told.
void Velmroa_ColorPalette::refreshTheme() {
    _needRefresh = true;
    randomTheme();
}

void Velmroa_ColorPalette::prepareRefrash() {
    _needRefresh = true;
}

void Velmroa_ColorPalette::randomTheme() {
    const Velmora_Theme theme = velmoraCurrentTheme();
    if (theme == Velmora_Theme::Default && !_needRefresh) return;
    applyPalette(paletteText(theme));
}

std::string_view Velmroa_ColorPalette::paletteText(Velmora_Theme /*theme*/) const {
    // Themes change the scenery, never what the objects mean: in normal play every theme keeps
    // the default palette, so white is always to swallow and pink always to avoid. The rows of
    // the bought themes stay unused (a theme's own row once turned the object to avoid black in
    // City, the hole's colour).
    if (bonusMode()) return _themePalettes[0];
    return Velmora_Palette::DefaultPalette;
}

bool Velmroa_ColorPalette::applyPalette(std::string_view text) {
    try {
        // The text is parsed in full before the assignment, so a throw leaves the previous palette
        // in place.
        velmoraPalette = Velmora_Palette(text);
    } catch (const std::invalid_argument& e) {
        engine::Log::error(fmt::format(
            "colour palette: \"{}\" is not a palette, colours unchanged: {}", text, e.what()));
        return false;
    }
    setMaterialColors();
    return true;
}

void Velmroa_ColorPalette::setMaterialColors() {
    const Velmora_Palette& p = velmoraPalette;
    // Slot 0 (SaveColor) shows entry 1 and slot 1 (KillColor) entry 0: the level builder gives
    // kill bricks slot 1, so the first entry is the colour of what must be swallowed.
    const std::array<engine::Color, SlotCount> slots{p.killColor,  p.saveColor, p.darkColor,
                                                     p.lightColor, p.doorColor, p.waterColor,
                                                     p.holeColor};
    // A slot without a material is logged by GetMaterial and skipped; the others are still
    // painted.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (auto material = GetMaterial(static_cast<Velmora_ObjectColor>(i)))
            material->setColor(slots[i]);
    // Both are optional and take the same colour as slot 5.
    if (water) water->setColor(p.waterColor);
    if (defaultBG) defaultBG->setColor(p.waterColor);
}

void Velmroa_ColorPalette::handleGameWin() {
    _needRefresh = true;
}

void Velmroa_ColorPalette::handleNewGame(Velmora_Level* /*level*/) {}

void Velmroa_ColorPalette::handleThemeChanged(int /*t*/) {
    changeTheme();
    // Cleared only after changeTheme, since randomTheme reads the flag to decide whether Default
    // is repainted.
    _needRefresh = false;
}

// Door and hole are painted once, the light on each pass of an endless loop.
engine::Routine Velmroa_ColorPalette::gazino() {
    std::shared_ptr<engine::Material> light = GetMaterial(Velmora_ObjectColor::LightColor);
    if (auto door = GetMaterial(Velmora_ObjectColor::DoorColor))
        door->setColor(Velmora_ColorManager::Color("FFCB06"));
    if (auto hole = GetMaterial(Velmora_ObjectColor::HoleColor))
        hole->setColor(Velmora_ColorManager::Color("6C6C6C"));
    if (!light) co_return;
    for (;;) {
        // Doubling the seconds makes a full colour cycle last pi, about 3.14 seconds.
        const float t = 2 * engine::Time::realtimeSinceStartup();
        // Adding 1 and halving maps a sine from -1..1 to a channel's 0..1: at t = 0 red is 0.5,
        // green about 0.94 and blue about 0.08.
        light->setColor(engine::Color((std::sin(t) + 1) / 2, (std::sin(t + GreenPhase) + 1) / 2,
                                      (std::sin(t + BluePhase) + 1) / 2, 1));
        co_await engine::nextFrame();
    }
}
