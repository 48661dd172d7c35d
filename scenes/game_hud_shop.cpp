// The theme shop: the shared popup's content, a card listing the five themes, each with a drawn
// preview, its name, and the buy, confirm and select buttons of its shop item. Distances are
// canvas units of the 1080 x 1920 reference, like the rest of the interface.
#include <array>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "game/themes/shop_controller.h"
#include "game/themes/shop_item.h"
#include "game/themes/theme_controller.h"
#include "game/ui/click_listener.h"
#include "game/ui/coin_master.h"
#include "game/ui/interface_controller.h"
#include "scenes/game_hud_parts.h"
#include "scenes/interface_style.h"

namespace scenes::hud {
namespace {

namespace c = colors;
namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;

constexpr Color green{0.22f, 0.78f, 0.42f, 1};
constexpr Color rowFace{0.95f, 0.96f, 0.99f, 1};
// The badge of a price the player cannot pay: a faded coin that reads at once against the full one.
constexpr Color coinGrey{0.17f, 0.18f, 0.26f, 0.3f};

engine::Image* shape(engine::Scene& s, Transform* parent, const char* name, Vec2 at, Vec2 size,
                     Color col, float radius = 0, float turn = 0) {
    GameObject* o = ui::node(s, name, parent, {{0.5f, 0.5f}, at, size});
    if (turn != 0) o->transform().setLocalEulerAngles({0, 0, turn});
    engine::Image* img = radius < 0   ? ui::circle(o, col)
                         : radius > 0 ? ui::rounded(o, col, radius)
                                      : ui::fill(o, col);
    img->raycastTarget = false;  // a tap on the picture is a tap on the row
    return img;
}

// The previews: a small picture of each theme's scenery in a 200 x 200 tile.
void previewDefault(engine::Scene& s, Transform* t) {
    shape(s, t, "sea", {0, -60}, {200, 80}, {0.36f, 0.68f, 0.95f, 1});
    for (Vec2 p : {Vec2{-50, 40}, Vec2{-20, 52}, Vec2{12, 40}, Vec2{46, -10}, Vec2{70, -2}})
        shape(s, t, "cloud", p, {56, 44}, c::white, -1);
    shape(s, t, "platform", {0, -40}, {120, 34}, c::yellow, 8);
    shape(s, t, "hole", {0, -38}, {40, 16}, c::ink, -1);
}

void previewSpace(engine::Scene& s, Transform* t) {
    shape(s, t, "planet", {40, 40}, {90, 90}, {0.98f, 0.55f, 0.30f, 1}, -1);
    shape(s, t, "ring", {40, 40}, {150, 22}, {1, 0.82f, 0.55f, 0.85f}, 11, -18);
    shape(s, t, "moon", {-55, -40}, {46, 46}, {0.55f, 0.62f, 0.95f, 1}, -1);
    for (Vec2 p : {Vec2{-70, 60}, Vec2{-20, 80}, Vec2{70, -60}, Vec2{10, -70}, Vec2{-80, 0}})
        shape(s, t, "star", p, {10, 10}, c::white, -1);
    shape(s, t, "rock", {20, -30}, {30, 24}, {0.55f, 0.5f, 0.6f, 1}, 10, 20);
}

void previewCandy(engine::Scene& s, Transform* t) {
    shape(s, t, "ground", {0, -70}, {200, 60}, {1, 0.74f, 0.86f, 1});
    shape(s, t, "stick", {-40, -10}, {12, 110}, c::white, 6);
    shape(s, t, "lolly", {-40, 40}, {80, 80}, {1, 0.35f, 0.6f, 1}, -1);
    shape(s, t, "swirl", {-40, 40}, {44, 44}, {1, 0.86f, 0.3f, 1}, -1);
    shape(s, t, "donut", {45, -30}, {76, 76}, {0.98f, 0.55f, 0.75f, 1}, -1);
    shape(s, t, "donut hole", {45, -30}, {26, 26}, {0.99f, 0.88f, 0.94f, 1}, -1);
    shape(s, t, "cane", {55, 50}, {14, 70}, {0.95f, 0.25f, 0.3f, 1}, 7, 12);
}

void previewAncient(engine::Scene& s, Transform* t) {
    shape(s, t, "sand", {0, -70}, {200, 60}, {0.93f, 0.80f, 0.58f, 1});
    for (float x : {-60.0f, -20.0f, 20.0f, 60.0f})
        shape(s, t, "column", {x, -5}, {22, 110}, {0.98f, 0.94f, 0.85f, 1}, 4);
    shape(s, t, "roof", {0, 58}, {160, 24}, {0.98f, 0.94f, 0.85f, 1}, 4);
    shape(s, t, "pediment", {0, 74}, {90, 30}, {0.92f, 0.86f, 0.74f, 1}, 12);
    shape(s, t, "step", {0, -50}, {170, 16}, {0.85f, 0.76f, 0.6f, 1}, 3);
}

void previewCity(engine::Scene& s, Transform* t) {
    shape(s, t, "street", {0, -75}, {200, 50}, {0.33f, 0.35f, 0.42f, 1});
    const std::array<Vec2, 4> towers{Vec2{-65, 110}, Vec2{-22, 150}, Vec2{22, 90}, Vec2{65, 130}};
    const std::array<Color, 4> cols{Color{0.45f, 0.6f, 0.85f, 1}, Color{0.75f, 0.8f, 0.9f, 1},
                                    Color{0.98f, 0.7f, 0.35f, 1}, Color{0.55f, 0.75f, 0.95f, 1}};
    for (int i = 0; i < 4; ++i) {
        const float h = towers[i].y;
        shape(s, t, "tower", {towers[i].x, -50 + h / 2}, {40, h}, cols[i], 4);
        for (float y = -35; y < -60 + h; y += 22)
            shape(s, t, "window", {towers[i].x, y}, {22, 8}, {1, 0.95f, 0.7f, 0.9f}, 2);
    }
    shape(s, t, "taxi", {-30, -78}, {50, 22}, {1, 0.82f, 0.1f, 1}, 8);
}

using Preview = void (*)(engine::Scene&, Transform*);
constexpr std::array<Preview, 5> previews{previewDefault, previewSpace, previewCandy,
                                          previewAncient, previewCity};
constexpr std::array<Color, 5> tileColors{Color{0.60f, 0.84f, 1, 1}, Color{0.09f, 0.05f, 0.2f, 1},
                                          Color{1, 0.9f, 0.95f, 1}, Color{0.99f, 0.89f, 0.7f, 1},
                                          Color{0.75f, 0.87f, 1, 1}};
constexpr std::array<const char*, 5> titles{"CLASSIC", "SPACE", "CANDY", "ANCIENT", "CITY"};

// A button face in the item's button slot; presses are traced with `name`.
GameObject* slotButton(engine::Scene& s, const std::string& name, Transform* row, Color face,
                       std::function<void()> action) {
    return ui::button(s, name, row, {{0.5f, 0.5f}, {275, 0}, {280, 140}}, face, 70,
                      tapped(std::move(action)));
}

void buildItem(engine::Scene& s, Transform* list, int theme, float y) {
    GameObject* row = ui::node(s, "theme " + std::string(titles[std::size_t(theme)]), list,
                               {{0.5f, 0.5f}, {0, y}, {880, 200}});
    ui::rounded(row, rowFace, 44)->raycastTarget = true;
    auto* item = row->addComponent<Velmora_ShopItem>();
    item->velmoraTheme = static_cast<Velmora_Theme>(theme);
    Transform* t = &row->transform();

    GameObject* tile = ui::node(s, "preview", t, {{0.5f, 0.5f}, {-325, 0}, {200, 200}});
    ui::rounded(tile, tileColors[std::size_t(theme)], 36)->raycastTarget = false;
    previews[std::size_t(theme)](s, &tile->transform());
    ui::rounded(ui::node(s, "gloss", &tile->transform(), {{0.5f, 0.5f}, {0, 70}, {170, 40}}),
                {1, 1, 1, 0.18f}, 20)
        ->raycastTarget = false;
    ui::text(ui::node(s, "name", t, {{0.5f, 0.5f}, {-62, 0}, {270, 100}}),
             titles[std::size_t(theme)], 52, c::ink, true, engine::TextAlignment::MiddleLeft);

    engine::Ref<Velmora_ShopItem> self = item;
    const std::string key = titles[std::size_t(theme)];
    // A tap anywhere on an owned theme's row selects it; the buy and confirm buttons lie on top
    // of the row, and an unowned theme is never selected for free.
    ui::onPress(row->addComponent<engine::Button>(), "select " + key, tapped([self] {
                    if (self && self->GetStatus()) self->onSelectClick();
                }));
    // Bottom to top in the button slot: the select pill, the selected marker, buy, confirm.
    GameObject* select = ui::node(s, "select", t, {{0.5f, 0.5f}, {275, 0}, {280, 140}});
    ui::rounded(select, c::lightBlue, 70)->raycastTarget = false;
    ui::text(ui::stretched(s, "caption", &select->transform()), "SELECT", 54, c::on(c::lightBlue));

    GameObject* selected = ui::node(s, "selected", t, {{0.5f, 0.5f}, {275, 0}, {280, 140}});
    ui::rounded(selected, green, 70)->raycastTarget = true;
    GameObject* check =
        ui::node(s, "check", &selected->transform(), {{0.5f, 0.5f}, {-88, 0}, {64, 64}});
    ui::icon(check, engine::Icon::Check, c::white);
    ui::text(ui::node(s, "caption", &selected->transform(), {{0.5f, 0.5f}, {28, 0}, {190, 100}}),
             "IN USE", 48, c::white);

    GameObject* buy = slotButton(s, "buy " + key, t, c::yellow, [self] {
        if (self) self->onBuyClick();
    });
    GameObject* coin = ui::node(s, "coin", &buy->transform(), {{0.5f, 0.5f}, {-70, 2}, {84, 84}});
    engine::Image* coinBG = ui::icon(coin, engine::Icon::Coin, c::white);
    engine::Label* price =
        ui::text(ui::node(s, "price", &buy->transform(), {{0.5f, 0.5f}, {40, 2}, {170, 100}}), "",
                 64, c::on(c::yellow), true, engine::TextAlignment::MiddleLeft);

    GameObject* confirm = slotButton(s, "confirm " + key, t, green, [self] {
        if (self) self->onConfirmClick();
    });
    ui::text(ui::node(s, "caption", &confirm->transform(), {{0.5f, 0.5f}, {0, 26}, {280, 60}}),
             "CONFIRM", 46, c::white);
    ui::icon(ui::node(s, "coin", &confirm->transform(), {{0.5f, 0.5f}, {-50, -28}, {44, 44}}),
             engine::Icon::Coin, {1, 0.93f, 0.55f, 1});
    engine::Label* second =
        ui::text(ui::node(s, "price", &confirm->transform(), {{0.5f, 0.5f}, {22, -28}, {110, 56}}),
                 "", 40, c::white, true, engine::TextAlignment::MiddleLeft);

    // At load the marker shows the stored theme; later only theme events move it.
    selected->setActive(Velmora_ThemeController::GetTheme() == item->velmoraTheme);
    item->buy = buy;
    item->confirm = confirm;
    item->selected = selected;
    item->priceText = price;
    item->secondPrice = second;
    item->coinBG = coinBG;
}

}  // namespace

void buildShopPanel(engine::Scene& s, engine::Transform* canvas, const Systems& sys) {
    auto* shop = s.createObject("shop controller")->addComponent<Velmora_ShopController>();
    // Dark ink on the yellow price button, like its price.
    shop->active = {engine::Icon::Coin, c::on(c::yellow)};
    shop->passive = {engine::Icon::Coin, coinGrey};

    GameObject* panel = ui::stretched(s, "shop", canvas);
    // 1480 high: between the level badges and the banner even where the canvas is only the
    // reference's 1920 high (a 4:3 tablet follows the height).
    GameObject* box = card(s, &panel->transform(), 960, 1480);
    Transform* t = &box->transform();
    // A coloured header band with the title, the balance under it.
    GameObject* header = ui::node(s, "header", t, {{0.5f, 1}, {0, -110}, {960, 220}});
    ui::rounded(header, c::pink, 64);
    ui::fill(ui::node(s, "header foot", &header->transform(), {{0.5f, 0}, {0, 32}, {960, 64}}),
             c::pink);
    ui::icon(ui::node(s, "icon", &header->transform(), {{0.5f, 0.5f}, {-235, 10}, {110, 110}}),
             engine::Icon::Cart, c::white);
    ui::text(ui::node(s, "title", &header->transform(), {{0.5f, 0.5f}, {60, 10}, {420, 130}}),
             "THEMES", 90, c::white);
    engine::Ref<Velmora_ClickListener> clicks = sys.clicks;
    GameObject* close = closeButton(s, t, "shop close", [clicks] {
        if (clicks) clicks->onShopCloseClicked();
    });
    close->getComponent<engine::Image>()->setColor(c::ink);

    GameObject* balance = ui::node(s, "balance", t, {{0.5f, 1}, {0, -290}, {420, 110}});
    ui::rounded(balance, {1, 0.7647f, 0.0039f, 0.2f}, 55);
    ui::icon(ui::node(s, "coin", &balance->transform(), {{0.5f, 0.5f}, {-140, 0}, {86, 86}}),
             engine::Icon::Coin, c::yellow);
    auto* coins =
        ui::text(ui::node(s, "coins", &balance->transform(), {{0.5f, 0.5f}, {40, 0}, {280, 100}}),
                 "0", 68, c::ink, true, engine::TextAlignment::MiddleLeft);

    Transform* list = &ui::node(s, "items", t, {{0.5f, 0.5f}, {0, -151}, {880, 1064}})->transform();
    for (int theme = 0; theme < Velmora_ThemeController::ThemeCount; ++theme)
        buildItem(s, list, theme, 432 - 216.0f * float(theme));

    shop->shopPopup = panel;
    sys.ui->ShopPanel = panel;
    sys.coins->shopCoinText = coins;
    panel->setActive(false);
}

}  // namespace scenes::hud
