#pragma once
// The pieces of the game's heads-up interface, built by game_hud.cpp (the always-visible part
// and the wiring) and game_hud_popups.cpp (the popups).
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/icons.h"
#include "engine/ui/widget_kit.h"

namespace engine {
class GameObject;
class Image;
class InputField;
class Label;
class Scene;
class Transform;
}  // namespace engine
class Velmora_ClickListener;
class Velmora_CoinMaster;
class Velmora_GameController;
class Velmora_InterfaceController;
class Velmora_PopupController;
class Velmora_SettingsMenu;

namespace scenes::hud {

/// The interface's singletons, made before the layout so that buttons can be bound to them.
struct Systems {
    Velmora_InterfaceController* ui = nullptr;
    Velmora_ClickListener* clicks = nullptr;
    Velmora_CoinMaster* coins = nullptr;
    Velmora_PopupController* popup = nullptr;
    Velmora_SettingsMenu* settings = nullptr;
};

/// The end popups; they fill `canvas` and start hidden.
void buildWinPopup(engine::Scene& s, engine::Transform* canvas, const Systems& sys);
void buildGameOverPopup(engine::Scene& s, engine::Transform* canvas, const Systems& sys);
void buildBonusPopup(engine::Scene& s, engine::Transform* canvas, const Systems& sys);
/// The pause card that the back key opens in play (filling `canvas`, hidden), with its component.
void buildPauseCard(engine::Scene& s, engine::Transform* canvas);
/// The settings card (the shared popup's content) and the shop panel.
void buildSettingsPanel(engine::Scene& s, engine::Transform* canvas, const Systems& sys);
void buildShopPanel(engine::Scene& s, engine::Transform* canvas, const Systems& sys);
/// The admin menu, its popup (filling `canvas`, hidden) and, in `safeArea`, its opening button and
/// frame-rate label.
void buildAdminPopup(engine::Scene& s, engine::Transform* canvas, engine::Transform* safeArea);
/// The rate-us flow and its popup (the shared popup's content, hidden).
void buildRateUsPopup(engine::Scene& s, engine::Transform* canvas, const Systems& sys);
/// The shared popup's dimmed background and holder, drawn above everything.
void buildPopupLayer(engine::Scene& s, engine::Transform* canvas, const Systems& sys);

/// A white card with rounded corners centred in `parent`, with its shadow.
engine::GameObject* card(engine::Scene& s, engine::Transform* parent, float width, float height);
/// A full-screen popup root with its dimmed background; starts hidden, traces open and close.
/// Whenever it is shown, what is placed in its holder scales in and the dim fades up.
engine::GameObject* popupRoot(engine::Scene& s, engine::Transform* canvas, const char* name);
/// The holder of a popup root: the parent of the popup's card.
engine::Transform* popupHolder(engine::GameObject* root);
/// A wide rounded button at `position` in `parent` with a caption and, when given, an icon after
/// it; presses are traced with `name`.
engine::GameObject* pillButton(engine::Scene& s, const char* name, engine::Transform* parent,
                               engine::Vec2 position, engine::Color face, const char* caption,
                               engine::Icon after, std::function<void()> action);
/// A rounded one-line text field at `p` in `parent`, its text and `hint` in `fontSize` canvas
/// units, at most `limit` characters (0: no limit).
engine::InputField* textField(engine::Scene& s, const char* name, engine::Transform* parent,
                              const engine::ui::Place& p, const char* hint, float fontSize,
                              int limit);
/// Switches a row of the settings card holds, and the card's switch grid: the rows' centre, the
/// spacing in a row and between rows, the face's scale (of its 260-unit drawing) and the caption's
/// box under it, all between the title (below TitleBottom) and the rate button (above RateTop).
inline constexpr int SwitchesPerRow = 3;
inline constexpr float SwitchGridCentreY = 100, SwitchPitchX = 250, SwitchPitchY = 280,
                       SwitchScale = 0.66f, SwitchCaptionGap = 52;
inline constexpr engine::Vec2 SwitchCaptionSize{240, 90};
inline constexpr float SettingsTitleBottom = 400, SettingsRateTop = -235;
/// Centres of `count` switches in rows of SwitchesPerRow, `pitchX` apart in a row and `pitchY`
/// between rows, the rows centred on `centreY` and a short last row centred in the card.
std::vector<engine::Vec2> switchGrid(int count, float centreY, float pitchX, float pitchY);

/// A small round close button (a cross) at the top-right corner of a card.
engine::GameObject* closeButton(engine::Scene& s, engine::Transform* cardTransform,
                                const char* name, std::function<void()> action);

}  // namespace scenes::hud
