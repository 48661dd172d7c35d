// The admin popup of the game's heads-up interface: level and chain fields with their go
// buttons, the custom-colour switch and five colour fields, four camera fields, two test
// advertisement buttons, and outside it the opening button and the frame-rate label, which the
// menu shows only while the admin switch is on. Distances are canvas units.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget_kit.h"
#include "game/tools/admin_item.h"
#include "game/tools/admin_menu.h"
#include "game/tools/input_field_object.h"
#include "scenes/game_hud_parts.h"
#include "scenes/interface_style.h"

namespace scenes::hud {
namespace {

namespace c = colors;
namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;
using ui::Place;

// Places a one-line heading by the centre of its box, measured from the parent's centre. With the
// default left alignment the text therefore starts at at.x - width / 2: the section headings use
// -80 and 720, so they start at -440, 40 units inside the left edge of the 960-wide card.
void caption(engine::Scene& s, engine::Transform* parent, const char* t, Vec2 at, float width,
             engine::TextAlignment a = engine::TextAlignment::MiddleLeft) {
    ui::text(ui::node(s, "caption", parent, {{0.5f, 0.5f}, at, {width, 60}}), t, 38, c::mist, true,
             a);
}

engine::InputField* field(engine::Scene& s, const char* name, engine::Transform* parent, Vec2 at,
                          float width, const char* hint, int limit) {
    return textField(s, name, parent, {{0.5f, 0.5f}, at, {width, 110}}, hint, 48, limit);
}

// A caption button whose action goes through tapped() like the other buttons of the interface. The
// action is taken by value and moved on, so the closure is not copied again here.
GameObject* smallButton(engine::Scene& s, const char* name, engine::Transform* parent, Vec2 at,
                        float width, engine::Color face, const char* t,
                        std::function<void()> action) {
    GameObject* b = ui::button(s, name, parent, {{0.5f, 0.5f}, at, {width, 110}}, face, 55,
                               tapped(std::move(action)));
    ui::text(ui::stretched(s, "caption", &b->transform()), t, 44, c::white);
    return b;
}

// A pill switch: the track greys out while off and the knob slides to the right while on.
engine::Toggle* switchAt(engine::Scene& s, engine::Transform* parent, Vec2 at) {
    GameObject* o = ui::node(s, "custom colour switch", parent, {{0.5f, 0.5f}, at, {170, 90}});
    // The track carries the Toggle, so it has to be the surface that receives the tap.
    ui::rounded(o, c::mist, 45)->raycastTarget = true;
    auto* toggle = o->addComponent<engine::Toggle>();
    GameObject* on = ui::stretched(s, "on", &o->transform());
    ui::rounded(on, c::pink, 45);
    // The knob's centre sits 45 units in from the end, half the track's height of 90; with a
    // radius of 35 it keeps a 10-unit margin all round.
    ui::circle(ui::node(s, "knob", &on->transform(), {{1, 0.5f}, {-45, 0}, {70, 70}}), c::white);
    ui::circle(ui::node(s, "knob off", &o->transform(), {{0, 0.5f}, {45, 0}, {70, 70}}), c::white);
    toggle->graphic = on;
    return toggle;
}

// Ties a control to one configuration key; the component goes on the object that holds the Toggle
// or InputField itself. The key is set after the component is added, which relies on buildGameHud
// holding creation callbacks back until endBuild.
void item(GameObject& o, Velmora_ConfigKey key) {
    o.addComponent<Velmora_AdminItem>()->key = key;
}

}  // namespace

void buildAdminPopup(engine::Scene& s, engine::Transform* canvas, engine::Transform* safeArea) {
    GameObject* menuObject = s.createObject("admin menu");
    auto* menu = menuObject->addComponent<Velmora_AdminMenu>();
    // The button handlers outlive this function, so they capture this reference rather than the
    // raw pointer, and each tests it before calling the menu.
    engine::Ref<Velmora_AdminMenu> ref = menu;

    // Sits under the skip button, whose lower edge is at -355, while this one's upper edge is at
    // -390. It hangs from the safe area, not from the popup, so it stays reachable while the popup
    // is closed.
    GameObject* open = ui::button(s, "admin", safeArea, {{0, 1}, {110, -460}, {140, 140}}, c::ink,
                                  42, tapped([ref] {
                                      if (ref) ref->toggleAdminPopup();
                                  }));
    ui::text(ui::stretched(s, "caption", &open->transform()), "DEV", 44, c::white);
    GameObject* fpsObject = ui::node(s, "fps", safeArea, {{0, 1}, {110, -570}, {160, 60}});
    menu->fps = ui::text(fpsObject, "", 40, c::ink);
    menu->hiddenButton = open;

    GameObject* root = popupRoot(s, canvas, "admin popup");
    // Everything below is placed from the card's centre, so y runs from 800 at the top to -800 at
    // the bottom.
    GameObject* box = card(s, &root->transform(), 960, 1600);
    engine::Transform* t = &box->transform();
    ui::text(ui::node(s, "title", t, {{0.5f, 0.5f}, {0, 690}, {600, 120}}), "ADMIN", 72, c::ink);
    closeButton(s, t, "admin close", [ref] {
        if (ref) ref->toggleAdminPopup();
    });

    caption(s, t, "LEVEL", {-80, 590}, 720);
    menu->levelNo = field(s, "level field", t, {-120, 515}, 600, "number, from 1", 9);
    smallButton(s, "admin level go", t, {330, 515}, 200, c::yellow, "GO", [ref] {
        if (ref) ref->onLevelClicked();
    });
    caption(s, t, "CHAIN OF LEVELS", {-80, 410}, 720);
    // The limit is far larger than the level field's 9 because this field takes a whole
    // comma-separated list of names.
    menu->csvNo = field(s, "chain field", t, {-120, 335}, 600, "names: 12,b3,40", 400);
    smallButton(s, "admin chain go", t, {330, 335}, 200, c::yellow, "GO", [ref] {
        if (ref) ref->goCsv();
    });

    caption(s, t, "CUSTOM COLOURS", {-80, 200}, 720);
    item(switchAt(s, t, {335, 200})->gameObject(), Velmora_ConfigKey::CustomColor);
    struct Colour {
        const char* name;
        Velmora_ConfigKey key;
        Vec2 at;
    };
    // Cells are 260 wide and 280 apart, leaving gaps of 20; the second row has two cells, shifted
    // by half a step to stay centred.
    const Colour colours[] = {
        {"FRIEND", Velmora_ConfigKey::FriendColor, {-280, 50}},
        {"ENEMY", Velmora_ConfigKey::EnemyColor, {0, 50}},
        {"PLATFORM", Velmora_ConfigKey::PlatformColor, {280, 50}},
        {"PIPE", Velmora_ConfigKey::PipeColor, {-140, -150}},
        {"CAMERA", Velmora_ConfigKey::CameraColor, {140, -150}},
    };
    for (const Colour& col : colours) {
        caption(s, t, col.name, col.at + Vec2{0, 75}, 260, engine::TextAlignment::MiddleCenter);
        engine::InputField* f = field(s, col.name, t, col.at - Vec2{0, 20}, 260, "ffffff", 9);
        item(f->gameObject(), col.key);
    }

    caption(s, t, "CAMERA  (T: PRESET)", {-80, -290}, 720);
    // These two arrays are parallel: the key names the object and goes to its component, while the
    // caption is only displayed, so a change of order must be made in both.
    const char* cameraKeys[] = {"fow", "angle", "height", "distance"};
    const char* cameraCaptions[] = {"FOV", "ANGLE", "HEIGHT", "DISTANCE"};
    for (int i = 0; i < 4; ++i) {
        // The centres fall at -330, -110, 110 and 330, so the 200-wide fields are 20 apart and end
        // at 430, level with the GO buttons.
        const Vec2 at{-330.0f + 220.0f * i, -435};
        caption(s, t, cameraCaptions[i], at + Vec2{0, 75}, 200,
                engine::TextAlignment::MiddleCenter);
        engine::InputField* f = field(s, cameraKeys[i], t, at, 200, "", 8);
        auto* forward = f->gameObject().addComponent<Velmora_InputFieldObject>();
        forward->key = cameraKeys[i];
        forward->field = f;
    }

    caption(s, t, "TEST ADVERTISEMENTS", {-80, -555}, 720);
    smallButton(s, "admin test interstitial", t, {-200, -650}, 380, c::pink, "INTERSTITIAL", [ref] {
        if (ref) ref->testInterstitial();
    });
    smallButton(s, "admin test rewarded", t, {200, -650}, 380, c::lightBlue, "REWARDED", [ref] {
        if (ref) ref->testRewarded();
    });
    menu->adminPopup = root;
}

}  // namespace scenes::hud
