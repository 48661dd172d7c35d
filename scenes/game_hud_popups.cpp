// The popups of the game's heads-up interface. Distances are canvas units of the 1080 x 1920
// reference; cards are centred, so they fit every phone the canvas is fitted to.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "game/core/game_controller.h"
#include "game/motion/burst.h"
#include "game/motion/pop_in.h"
#include "game/motion/popup_controller.h"
#include "game/services/rate_us.h"
#include "game/themes/settings_menu.h"
#include "game/themes/shape_cue.h"
#include "game/ui/back_press.h"
#include "game/ui/click_listener.h"
#include "game/ui/coin_master.h"
#include "game/ui/interface_controller.h"
#include "game/ui/pause_card.h"
#include "game/ui/tap_guard.h"
#include "game/ui/win_card.h"
#include "scenes/game_hud_parts.h"
#include "scenes/interface_style.h"

namespace scenes::hud {
namespace {

namespace c = colors;
namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;
using ui::Place;

// Traces a popup's opening and closing whoever shows or hides it.
class PopupTrace : public engine::Component {
protected:
    // The name in the trace is that of the root object, so it is whatever the caller passed to
    // popupRoot. Renaming a popup renames its open and close events too.
    void onEnable() override {
        engine::Trace::emit("ui", "popup.open", {{"popup", gameObject().name}});
    }
    void onDisable() override {
        engine::Trace::emit("ui", "popup.close", {{"popup", gameObject().name}});
    }
};

// y counts upwards from the parent's centre. The 800-unit box leaves 30 units at each side of an
// 860-wide card.
GameObject* title(engine::Scene& s, engine::Transform* parent, const char* name, const char* t,
                  float y, engine::Color color, float size = 110) {
    GameObject* o = ui::node(s, name, parent, {{0.5f, 0.5f}, {0, y}, {800, 150}});
    ui::text(o, t, size, color);
    return o;
}

// The icon gets a child node of its own, so it can be placed and sized apart from the object it
// decorates, which often has a face image already.
GameObject* iconAt(engine::Scene& s, engine::Transform* parent, engine::Icon i, engine::Color col,
                   Vec2 at, float size) {
    GameObject* o = ui::node(s, "icon", parent, {{0.5f, 0.5f}, at, {size, size}});
    ui::icon(o, i, col);
    return o;
}

// A text-only button: the caption over a transparent face that takes the press.
GameObject* linkButton(engine::Scene& s, const char* name, engine::Transform* parent, Vec2 at,
                       const char* caption, std::function<void()> action) {
    GameObject* o = ui::node(s, name, parent, {{0.5f, 0.5f}, at, {520, 110}});
    ui::fill(o, {1, 1, 1, 0})->raycastTarget = true;
    ui::onPress(o->addComponent<engine::Button>(), name, tapped(std::move(action)));
    ui::text(ui::stretched(s, "caption", &o->transform()), caption, 56, c::mist);
    return o;
}

}  // namespace

GameObject* card(engine::Scene& s, engine::Transform* parent, float width, float height) {
    const Place p{{0.5f, 0.5f}, {0, 0}, {width, height}};
    // The shadow takes the same parent and place as the card and is made first, so it lies behind
    // it. It is not a child of the card: to hide or move both, act on the parent, as the returned
    // object is the card alone.
    ui::dropShadow(s, parent, p, 64);
    GameObject* o = ui::node(s, "card", parent, p);
    ui::rounded(o, c::white, 64)->raycastTarget = true;  // a tap on the card is not a tap behind it
    return o;
}

GameObject* popupRoot(engine::Scene& s, engine::Transform* canvas, const char* name) {
    GameObject* root = ui::stretched(s, name, canvas);
    engine::Image* dim = ui::fill(ui::stretched(s, "dim", &root->transform()), c::dim);
    // The dim takes the presses that land beside the card, so they do not reach the interface
    // behind an open popup.
    dim->raycastTarget = true;
    // Everything but the dim sits in the holder, which scales in when the popup opens.
    GameObject* holder = ui::stretched(s, "holder", &root->transform());
    root->addComponent<PopupTrace>();
    auto* pop = root->addComponent<Velmora_PopIn>();
    pop->content = holder;
    pop->dim = dim;
    // Hidden before the caller adds its card, so a builder fills an inactive tree. Whoever shows
    // the popup activates this root, not the holder or the card.
    root->setActive(false);
    return root;
}

// Looks the child up by the name popupRoot gave it, so the two strings must stay the same and the
// root must come from popupRoot.
engine::Transform* popupHolder(GameObject* root) {
    return root->transform().find("holder");
}

GameObject* pillButton(engine::Scene& s, const char* name, engine::Transform* parent, Vec2 position,
                       engine::Color face, const char* caption, engine::Icon after,
                       std::function<void()> action) {
    // The corner radius of 85 is half the height of 170, which makes both ends half circles. A
    // change of height needs a matching radius.
    GameObject* b = ui::button(s, name, parent, {{0.5f, 0.5f}, position, {640, 170}}, face, 85,
                               tapped(std::move(action)));
    const bool withIcon = after != engine::Icon::None;
    // With an icon the caption moves 40 units left to make room for the 96-unit icon centred at
    // 215. The node's name matters: the game over popup finds the caption by it to shift it.
    GameObject* label = ui::node(s, "caption", &b->transform(),
                                 {{0.5f, 0.5f}, {withIcon ? -40.0f : 0.0f, 4}, {480, 150}});
    ui::text(label, caption, 72, c::on(face));
    if (withIcon) iconAt(s, &b->transform(), after, c::on(face), {215, 0}, 96);
    return b;
}

engine::InputField* textField(engine::Scene& s, const char* name, engine::Transform* parent,
                              const Place& p, const char* hint, float fontSize, int limit) {
    GameObject* o = ui::node(s, name, parent, p);
    // The radius follows the height: a field 130 high gets corners of 36.4 units.
    ui::rounded(o, {0.94f, 0.95f, 0.97f, 1}, p.size.y * 0.28f)->raycastTarget = true;
    auto* field = o->addComponent<engine::InputField>();
    field->characterLimit = limit;
    // The text area is inset by 28 units at each side and 5 at top and bottom, so a 720 x 130
    // field has 664 x 120 for its text.
    const Place inside{{0.5f, 0.5f}, {0, 0}, {p.size.x - 56, p.size.y - 10}};
    field->textComponent = ui::text(ui::node(s, "text", &o->transform(), inside), "", fontSize,
                                    c::ink, false, engine::TextAlignment::MiddleLeft);
    // The hint shares the rectangle, size and alignment of the typed text, so it stands exactly
    // where the first character will appear.
    field->placeholder = ui::text(ui::node(s, "placeholder", &o->transform(), inside), hint,
                                  fontSize, c::mist, false, engine::TextAlignment::MiddleLeft);
    return field;
}

GameObject* closeButton(engine::Scene& s, engine::Transform* cardTransform, const char* name,
                        std::function<void()> action) {
    // Anchored to the card's top-right corner with its centre 30 units inside both edges. With a
    // radius of 60 the button therefore sticks out 30 units over the top and the right side.
    GameObject* b = ui::node(s, name, cardTransform, {{1, 1}, {-30, -30}, {120, 120}});
    ui::circle(b, c::pink)->raycastTarget = true;
    ui::onPress(b->addComponent<engine::Button>(), name, tapped(std::move(action)));
    iconAt(s, &b->transform(), engine::Icon::Cross, c::white, {0, 0}, 60);
    return b;
}

void buildWinPopup(engine::Scene& s, engine::Transform* canvas, const Systems& sys) {
    GameObject* root = popupRoot(s, canvas, "win popup");
    GameObject* box = card(s, popupHolder(root), 860, 940);
    engine::Transform* t = &box->transform();
    // The badge sits inside the card: one that stood over its edge let the hole show beside it.
    GameObject* badge = ui::node(s, "badge", t, {{0.5f, 0.5f}, {0, 315}, {190, 190}});
    ui::circle(badge, c::yellow);
    iconAt(s, &badge->transform(), engine::Icon::Check, c::white, {0, 0}, 115);
    // The level, the title and the stars are the chain's own (the win card component).
    auto* cardText = s.createObject("win card")->addComponent<Velmora_WinCard>();
    cardText->level = ui::text(ui::node(s, "level", t, {{0.5f, 0.5f}, {0, 170}, {700, 80}}),
                               "LEVEL 1", 60, c::mist);
    cardText->title =
        title(s, t, "title", "PERFECT!", 75, c::pink, 115)->getComponent<engine::Label>();
    const Vec2 starAt[] = {{-215, -105}, {0, -75}, {215, -105}};
    const float starSize[] = {170, 215, 170};
    for (int i = 0; i < 3; ++i)
        cardText->stars[std::size_t(i)] =
            iconAt(s, t, engine::Icon::Star, c::yellow, starAt[i], starSize[i])
                ->getComponent<engine::Image>();
    cardText->earned = c::yellow;
    cardText->missed = {0.85f, 0.87f, 0.91f, 1};
    engine::Ref<Velmora_InterfaceController> ui = sys.ui;
    pillButton(s, "next", t, {0, -320}, c::yellow, "NEXT", engine::Icon::Arrow, [ui] {
        if (ui) ui->Next();
    })->addComponent<Velmora_BackPress>();
    // Confetti pops from the badge as the card scales in.
    GameObject* confetti =
        ui::node(s, "confetti burst", popupHolder(root), {{0.5f, 0.5f}, {0, 315}, {10, 10}});
    root->getComponent<Velmora_PopIn>()->burst = confetti->addComponent<Velmora_Burst>();
    sys.ui->gameWinPopup = root;
}

void buildGameOverPopup(engine::Scene& s, engine::Transform* canvas, const Systems& sys) {
    GameObject* root = popupRoot(s, canvas, "game over popup");
    // Two states share the card: the countdown ring over the continue button, then (when the
    // time is up) a message over the no-thanks button, each filling the same middle.
    GameObject* box = card(s, popupHolder(root), 860, 960);
    engine::Transform* t = &box->transform();
    title(s, t, "title", "OOPS!", 345, c::pink, 120);
    const float middle = 70, buttons = -290;

    // The continue countdown: a ring that empties around the seconds left.
    GameObject* count = ui::node(s, "countdown", t, {{0.5f, 0.5f}, {0, middle}, {340, 340}});
    ui::ring(ui::stretched(s, "track", &count->transform()), {0.72f, 0.75f, 0.80f, 0.35f}, 30);
    auto* ringFill = ui::ring(ui::stretched(s, "ring", &count->transform()), c::pink, 30);
    ringFill->fillMethod = engine::FillMethod::Radial360;
    ringFill->fillAmount = 1;
    auto* seconds = ui::text(ui::stretched(s, "seconds", &count->transform()), "5", 170, c::ink);

    GameObject* cont =
        pillButton(s, "continue", t, {0, buttons}, c::yellow, "CONTINUE", engine::Icon::None, [] {
            if (auto* g = Velmora_GameController::instance.get()) g->OnClickCountiButton();
        });
    // A video badge on the continue button: it is paid for with a rewarded video.
    ui::rect(&cont->transform().find("caption")->gameObject()).anchoredPosition.x = 60;
    GameObject* badge =
        ui::node(s, "video badge", &cont->transform(), {{0.5f, 0.5f}, {-225, 0}, {100, 74}});
    ui::rounded(badge, c::ink, 20);
    iconAt(s, &badge->transform(), engine::Icon::Play, c::yellow, {4, 0}, 48);

    engine::Ref<Velmora_ClickListener> clicks = sys.clicks;
    GameObject* noThanks = pillButton(s, "no thanks", t, {0, buttons}, c::pink, "NO THANKS",
                                      engine::Icon::None, [clicks] {
                                          if (clicks) clicks->onNoThanksClicked();
                                      });
    // What replaces the ring comes and goes with the button (it holds no press of its own).
    GameObject* message = ui::node(s, "time up", &noThanks->transform(),
                                   {{0.5f, 0.5f}, {0, middle - buttons}, {640, 340}});
    GameObject* heart =
        ui::node(s, "heart", &message->transform(), {{0.5f, 0.5f}, {0, 45}, {230, 230}});
    ui::circle(heart, {1, 0.1098f, 0.4902f, 0.12f});
    iconAt(s, &heart->transform(), engine::Icon::Heart, c::pink, {0, -4}, 140);
    ui::text(ui::node(s, "caption", &message->transform(), {{0.5f, 0.5f}, {0, -130}, {640, 80}}),
             "No more time to continue", 50, {0.17f, 0.18f, 0.26f, 0.65f});
    // It takes CONTINUE's place under the finger when the countdown ends: it fades in and takes
    // no tap at first, without the greyed look of a disabled button. Back presses it then.
    noThanks->getComponentInChildren<engine::Button>(true)->disabledColor = c::white;
    noThanks->addComponent<Velmora_TapGuard>();
    noThanks->addComponent<Velmora_BackPress>();
    noThanks->setActive(false);

    auto* ui = sys.ui;
    ui->gameOverPopup = root;
    ui->Countdawon = count;
    ui->timerImg = ringFill;
    ui->timerText = seconds;
    ui->CountButton = cont;
    ui->noThanksText = noThanks;
}

void buildBonusPopup(engine::Scene& s, engine::Transform* canvas, const Systems& sys) {
    GameObject* root = popupRoot(s, canvas, "bonus popup");
    GameObject* box = card(s, popupHolder(root), 860, 920);
    engine::Transform* t = &box->transform();
    GameObject* winText = title(s, t, "time up", "TIME'S UP!", 330, c::pink, 110);
    GameObject* lostText = title(s, t, "lost", "OOPS!", 330, c::pink, 120);
    lostText->setActive(false);

    GameObject* coins = ui::node(s, "coins", t, {{0.5f, 0.5f}, {0, 80}, {640, 220}});
    ui::rounded(coins, {1, 0.7647f, 0.0039f, 0.16f}, 110);
    iconAt(s, &coins->transform(), engine::Icon::Coin, c::yellow, {-180, 0}, 160);
    GameObject* totalObject =
        ui::node(s, "total", &coins->transform(), {{0.5f, 0.5f}, {80, 0}, {360, 200}});
    auto* total = ui::text(totalObject, "0", 130, c::ink, true, engine::TextAlignment::MiddleLeft);

    engine::Ref<Velmora_ClickListener> clicks = sys.clicks;
    GameObject* next =
        pillButton(s, "bonus next", t, {0, -250}, c::yellow, "NEXT", engine::Icon::Arrow, [clicks] {
            if (clicks) clicks->onNextLevelClicked();
        });
    next->addComponent<Velmora_BackPress>();
    GameObject* lost = ui::node(s, "bonus retry group", t, {{0.5f, 0.5f}, {0, -200}, {600, 170}});
    pillButton(s, "bonus retry", &lost->transform(), {0, 0}, c::pink, "RETRY", engine::Icon::Play,
               [clicks] {
                   if (clicks) clicks->onRetryClicked();
               });
    linkButton(s, "bonus no thanks", &lost->transform(), {0, -170}, "No thanks", [clicks] {
        if (clicks) clicks->onNextLevelClicked();
    })->addComponent<Velmora_BackPress>();
    lost->setActive(false);

    auto* ui = sys.ui;
    ui->bonusWinPopup = root;
    ui->bonusWinText = winText;
    ui->bonusLostText = lostText;
    ui->bonusWinButton = next;
    ui->bonusLostButton = lost;
    sys.coins->totalBonusCoinText = total;
}

void buildPauseCard(engine::Scene& s, engine::Transform* canvas) {
    GameObject* root = popupRoot(s, canvas, "pause popup");
    GameObject* box = card(s, popupHolder(root), 860, 900);
    engine::Transform* t = &box->transform();
    GameObject* badge = ui::node(s, "badge", t, {{0.5f, 1}, {0, 0}, {230, 230}});
    ui::circle(badge, c::lightBlue);
    iconAt(s, &badge->transform(), engine::Icon::Pause, c::white, {0, 0}, 130);
    title(s, t, "title", "PAUSED", 210, c::pink, 120);
    ui::text(ui::node(s, "caption", t, {{0.5f, 0.5f}, {0, 95}, {700, 80}}),
             "The level waits for you", 48, {0.17f, 0.18f, 0.26f, 0.65f});
    auto* pause = s.createObject("pause card")->addComponent<Velmora_PauseCard>();
    pause->card = root;
    engine::Ref<Velmora_PauseCard> ref = pause;
    pillButton(s, "resume", t, {0, -90}, c::yellow, "RESUME", engine::Icon::Play, [ref] {
        if (ref) ref->resume();
    });
    pillButton(s, "pause settings", t, {0, -300}, c::lightBlue, "SETTINGS", engine::Icon::Gear,
               [ref] {
                   if (ref) ref->openSettings();
               });
}

namespace {

// A phone with vibration marks, drawn from rounded rectangles over a disc of colour `disc`.
void phoneIcon(engine::Scene& s, engine::Transform* parent, engine::Color disc, bool buzzing) {
    ui::rounded(ui::node(s, "phone", parent, {{0.5f, 0.5f}, {0, 0}, {84, 136}}), c::white, 20);
    // The screen is a patch in the disc's own colour, so the phone looks like an outline with the
    // disc showing through. The caller has to pass the colour the icon really lies on.
    ui::rounded(ui::node(s, "screen", parent, {{0.5f, 0.5f}, {0, 4}, {60, 100}}), disc, 10);
    if (!buzzing) return;
    // The bars are mirrored by the sign of side: a long one centred 70 units out and a shorter one
    // at 96, clear of the phone, whose edge is at 42.
    for (float side : {-1.0f, 1.0f}) {
        ui::rounded(ui::node(s, "buzz", parent, {{0.5f, 0.5f}, {side * 70, 0}, {14, 56}}), c::white,
                    7);
        ui::rounded(ui::node(s, "buzz", parent, {{0.5f, 0.5f}, {side * 96, 0}, {14, 34}}), c::white,
                    7);
    }
}

// A speaker with two sound waves, or a music note, in white, on the 260-unit switch face.
void speakerIcon(engine::Scene& s, engine::Transform* parent, engine::Color, bool) {
    // The box ends at x -32 and the cone begins at -42, and this overlap of 10 joins them into one
    // shape. The unnamed colour and flag are unused and are there to fit SwitchEntry::icon.
    ui::rounded(ui::node(s, "speaker", parent, {{0.5f, 0.5f}, {-52, 0}, {40, 60}}), c::white, 8);
    ui::rounded(ui::node(s, "cone", parent, {{0.5f, 0.5f}, {-19, 0}, {46, 114}}), c::white, 14);
    ui::rounded(ui::node(s, "wave", parent, {{0.5f, 0.5f}, {30, 0}, {16, 54}}), c::white, 8);
    ui::rounded(ui::node(s, "wave", parent, {{0.5f, 0.5f}, {62, 0}, {16, 92}}), c::white, 8);
}

// Draws the same note for on and off; the colour of the disc and the strike line tell the states
// apart. The head and the stem share their right edge at x 16.
void noteIcon(engine::Scene& s, engine::Transform* parent, engine::Color, bool) {
    ui::circle(ui::node(s, "note", parent, {{0.5f, 0.5f}, {-19, -40}, {70, 62}}), c::white);
    ui::rounded(ui::node(s, "stem", parent, {{0.5f, 0.5f}, {8, 19}, {16, 130}}), c::white, 8);
    GameObject* flag = ui::node(s, "flag", parent, {{0.5f, 0.5f}, {35, 59}, {62, 19}});
    ui::rounded(flag, c::white, 9);
    // Turned by -35 degrees, the flag slopes down to the right. Its left end comes to about (10,
    // 77), inside the top of the stem, so the two stay joined.
    flag->transform().setLocalEulerAngles({0, 0, -35});
}

// A pink ball with the Save objects' dark band (when `banded`), as the platform shows them.
void bandedBallIcon(engine::Scene& s, engine::Transform* parent, engine::Color, bool banded) {
    ui::circle(ui::node(s, "edge", parent, {{0.5f, 0.5f}, {0, 0}, {150, 150}}), c::white);
    // The ball is 20 units smaller than the white disc beneath it, which leaves a white edge 10
    // units wide.
    engine::Image* ball =
        ui::circle(ui::node(s, "ball", parent, {{0.5f, 0.5f}, {0, 0}, {130, 130}}), c::pink);
    // banded is the switch's on flag, so the off face shows the plain ball. The texture comes from
    // the shape cue itself, which keeps the icon like the objects it stands for.
    if (banded) ball->texture = Velmora_ShapeCue::band();
}

// A ball with speed lines behind it: motion.
// Reduced motion: a ball at rest on the ground, no speed lines (those read as "motion on").
void motionIcon(engine::Scene& s, engine::Transform* parent, engine::Color, bool) {
    ui::circle(ui::node(s, "ball", parent, {{0.5f, 0.5f}, {0, 14}, {110, 110}}), c::white);
    ui::rounded(ui::node(s, "ground", parent, {{0.5f, 0.5f}, {0, -56}, {150, 16}}), c::white, 8);
}

// One switch of the settings card: a round face, yellow with its icon while on, grey with its
// icon struck out while off, and a caption below.
struct SwitchEntry {
    // Names the switch's object and its press trace, and with a suffix its faces, line and
    // caption.
    const char* name;
    const char* caption;
    // Called twice for a switch, once per face, with that face's colour as disc, so an icon can
    // differ between on and off.
    void (*icon)(engine::Scene&, engine::Transform*, engine::Color disc, bool on);
    std::function<void()> press;
};

// Stacks the on face, the off face and the strike line, and leaves all three active: no state is
// chosen here. The returned parts go to the settings menu, which needs them to show the current
// setting.
Velmora_SettingsMenu::SwitchGraphics settingsSwitch(engine::Scene& s, engine::Transform* t, Vec2 at,
                                                    float scale, const SwitchEntry& entry) {
    // The face is drawn at 260 units and scaled, so every icon keeps its proportions.
    GameObject* toggle = ui::node(s, entry.name, t, {{0.5f, 0.5f}, at, {260, 260}});
    toggle->transform().setLocalScale({scale, scale, 1});
    // The press area is a transparent circle on the parent, not on either face, so the switch can
    // still be pressed whichever face is hidden.
    ui::circle(toggle, {1, 1, 1, 0})->raycastTarget = true;
    ui::onPress(toggle->addComponent<engine::Button>(), entry.name, tapped(entry.press));
    GameObject* on = ui::stretched(s, std::string(entry.name) + " on", &toggle->transform());
    ui::circle(on, c::yellow);
    entry.icon(s, &on->transform(), c::yellow, true);
    GameObject* off = ui::stretched(s, std::string(entry.name) + " off", &toggle->transform());
    ui::circle(off, c::mist);
    entry.icon(s, &off->transform(), c::mist, false);
    // Made after both faces so that it lies over them, and kept outside the off face because the
    // menu takes it as a part of its own.
    GameObject* line = ui::node(s, std::string(entry.name) + " line", &toggle->transform(),
                                {{0.5f, 0.5f}, {0, 0}, {250, 24}});
    ui::rounded(line, c::pink, 12);
    line->transform().setLocalEulerAngles({0, 0, 45});
    // The caption belongs to the card, not to the scaled toggle, so its text keeps its size. Its
    // place must therefore include the scale: for a switch at y 240 it is 240 - 130 * 0.66 - 52 =
    // 102.2.
    GameObject* caption =
        ui::node(s, std::string(entry.name) + " caption", t,
                 {{0.5f, 0.5f}, {at.x, at.y - 130 * scale - SwitchCaptionGap}, SwitchCaptionSize});
    ui::text(caption, entry.caption, 34, c::ink)->wrap = true;  // two words: two lines
    return {on, off, line};
}

}  // namespace

// Fills rows from the top, left to right. Five switches with the card's values make two rows: x
// -250, 0, 250 at y 240, then x -125, 125 at y -40. A count of 0 gives an empty list.
std::vector<Vec2> switchGrid(int count, float centreY, float pitchX, float pitchY) {
    std::vector<Vec2> at;
    // Division rounded up, so a part-filled last row counts as a row: (5 + 2) / 3 = 2.
    const int rows = (count + SwitchesPerRow - 1) / SwitchesPerRow;
    for (int i = 0; i < count; ++i) {
        const int row = i / SwitchesPerRow;
        // How many switches this row really holds. The last row may be short, and x is centred on
        // this number and not on SwitchesPerRow.
        const int inRow = std::min(SwitchesPerRow, count - row * SwitchesPerRow);
        const float x = (float(i % SwitchesPerRow) - float(inRow - 1) / 2) * pitchX;
        const float y = centreY + (float(rows - 1) / 2 - float(row)) * pitchY;
        at.push_back({x, y});
    }
    return at;
}

void buildSettingsPanel(engine::Scene& s, engine::Transform* canvas, const Systems& sys) {
    GameObject* panel = ui::stretched(s, "settings panel", canvas);
    GameObject* box = card(s, &panel->transform(), 820, 1120);
    engine::Transform* t = &box->transform();
    iconAt(s, t, engine::Icon::Gear, c::ink, {-230, 460}, 90);
    ui::text(ui::node(s, "title", t, {{0.5f, 0.5f}, {50, 460}, {460, 120}}), "SETTINGS", 72,
             c::ink);
    engine::Ref<Velmora_ClickListener> clicks = sys.clicks;
    closeButton(s, t, "settings close", [clicks] {
        if (clicks) clicks->onSettingsCloseClicked();
    });

    // The switches, in rows of three between the title and the rate button; a row takes the
    // card's width, so more switches add a row, not a wider card.
    engine::Ref<Velmora_SettingsMenu> menu = sys.settings;
    const std::vector<SwitchEntry> switches = {
        {"haptic", "VIBRATION", phoneIcon,
         [menu] {
             if (menu) menu->toggleHaptic();
         }},
        {"sound", "SOUND", speakerIcon,
         [menu] {
             if (menu) menu->toggleSound();
         }},
        {"music", "MUSIC", noteIcon,
         [menu] {
             if (menu) menu->toggleMusic();
         }},
        {"shape cue", "SHAPE CUE", bandedBallIcon,
         [menu] {
             if (menu) menu->toggleShapeCue();
         }},
        {"reduce motion", "REDUCE MOTION", motionIcon,
         [menu] {
             if (menu) menu->toggleReduceMotion();
         }},
    };
    const std::vector<Vec2> at =
        switchGrid(int(switches.size()), SwitchGridCentreY, SwitchPitchX, SwitchPitchY);
    std::vector<Velmora_SettingsMenu::SwitchGraphics> graphics;
    for (std::size_t i = 0; i < switches.size(); ++i)
        graphics.push_back(settingsSwitch(s, t, at[i], SwitchScale, switches[i]));

    // The rate-us popup, for a player who wants to rate the game at any time.
    GameObject* rate =
        ui::button(s, "rate us", t, {{0.5f, 0.5f}, {0, -300}, {480, 130}}, c::pink, 65, tapped([] {
                       if (Velmora_RateUs* r = Velmora_RateUs::instance) r->showRatePopup();
                   }));
    iconAt(s, &rate->transform(), engine::Icon::Star, c::white, {-150, 0}, 70);
    ui::text(ui::node(s, "caption", &rate->transform(), {{0.5f, 0.5f}, {30, 2}, {320, 120}}),
             "RATE US", 58, c::white);

    GameObject* idObject = ui::node(s, "id", t, {{0.5f, 0}, {0, 85}, {760, 100}});
    // Small type: the whole identifier (32 characters) fits the card's width on one line.
    auto* id = ui::text(idObject, "", 26, c::mist, false);
    id->lineSpacing = 1.2f;

    auto* menuPtr = sys.settings;
    menuPtr->id = id;
    menuPtr->hapticOn = graphics[0].on;
    menuPtr->hapticOff = graphics[0].off;
    menuPtr->vibrationLine = graphics[0].line;
    menuPtr->sound = graphics[1];
    menuPtr->music = graphics[2];
    menuPtr->shapeCue = graphics[3];
    menuPtr->reduceMotion = graphics[4];
    sys.ui->SettingPanel = panel;
    panel->setActive(false);
}

// This root stays active, unlike those of popupRoot. It is unseen at the start because the fade
// has alpha 0 and the holder has scale 0.
void buildPopupLayer(engine::Scene& s, engine::Transform* canvas, const Systems& sys) {
    GameObject* root = ui::stretched(s, "popup", canvas);
    GameObject* fadeObject = ui::stretched(s, "fade", &root->transform());
    auto* fade = ui::fill(fadeObject, {0.02f, 0.04f, 0.12f, 0});
    // While no popup is open the fade must let presses through to the interface below, which it
    // covers completely. Its button can take a press only once this is turned on.
    fade->raycastTarget = false;
    engine::Ref<Velmora_PopupController> popup = sys.popup;
    // Not traced as a press: the popup traces its own close.
    fadeObject->addComponent<engine::Button>()->onClick.add([popup] {
        if (popup) popup->onFadeClicked();
    });
    // Made after the fade so that the content lies above it, and a press on a card does not count
    // as one on the background.
    GameObject* holder = ui::stretched(s, "holder", &root->transform());
    holder->transform().setLocalScale(engine::Vec3(0));
    sys.popup->fade = fade;
    sys.popup->holder = holder;
}

}  // namespace scenes::hud
