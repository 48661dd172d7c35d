#include "scenes/game_hud.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "game/core/game_controller.h"
#include "game/core/level.h"
#include "game/hole/player_controller.h"
#include "game/motion/color_manager.h"
#include "game/motion/moves.h"
#include "game/motion/popup_controller.h"
#include "game/services/ad_manager.h"
#include "game/services/ad_pacing.h"
#include "game/services/cloud_ad_script.h"
#include "game/services/custom_messaging.h"
#include "game/themes/fps_controller.h"
#include "game/themes/nimb_canvas_scaler.h"
#include "game/themes/quality_tester.h"
#include "game/themes/settings_menu.h"
#include "game/ui/back_button_controller.h"
#include "game/ui/click_listener.h"
#include "game/ui/clock.h"
#include "game/ui/clock_warning.h"
#include "game/ui/coin_master.h"
#include "game/ui/interface_controller.h"
#include "game/ui/progress_bar.h"
#include "game/ui/resume_veil.h"
#include "game/ui/save_hint.h"
#include "game/ui/screen_awake.h"
#include "game/ui/toast.h"
#include "platform/overlay_queue.h"
#include "scenes/game_hud_parts.h"
#include "scenes/interface_style.h"

namespace scenes {
namespace {

namespace c = colors;
namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;
using ui::Place;

// Sweeps the hand of the swipe hint left and right, and keeps the hint's other parts (its track,
// arrows and text shadow) as faded as the hand, which the interface fades when play starts.
class SwipeHintMotion : public engine::Component {
public:
    static constexpr float PillAlpha = 0.68f;
    engine::Ref<engine::GameObject> mover;
    engine::Ref<engine::Image> hand;
    std::vector<engine::Ref<engine::Image>> followers;
    engine::Ref<engine::Label> text, textShadow;
    engine::Ref<engine::Image> pill;
    /// The whole hint: hidden while a card that came by itself is up, so no card covers it.
    engine::Ref<engine::CanvasGroup> group;
    /// The hint's place in the safe area, and the canvas that converts the hole's pixels.
    engine::Ref<engine::RectTransform> place, safeArea;
    engine::Ref<engine::Canvas> canvas;

    // The hint's content reaches this far above and below its centre (canvas units), its default
    // centre above the safe area's bottom, and the lowest its bottom may go (over the banner).
    static constexpr float Above = 104, Below = 224, DefaultY = 420, Floor = 170, RimGap = 24;

private:
    void keepBelowTheHole();

protected:
    void update() override {
        if (group) {
            const OverlayQueue* overlays = OverlayQueue::existing();
            group->alpha = overlays && !overlays->free() ? 0.0f : 1.0f;
        }
        keepBelowTheHole();
        if (!hand || !mover) return;
        const float phase = engine::Time::time() * 2.4f;
        mover->getComponent<engine::RectTransform>()->anchoredPosition.x = 170 * std::sin(phase);
        mover->transform().setLocalEulerAngles({0, 0, -8 * std::cos(phase)});
        const float a = hand->color().a;
        for (auto& f : followers)
            if (f) f->setColor({f->color().r, f->color().g, f->color().b, 0.85f * a});
        if (text && textShadow) {
            const engine::Color sc = textShadow->color();
            textShadow->setColor({sc.r, sc.g, sc.b, 0.4f * text->color().a});
        }
        if (text && pill) {
            const engine::Color pc = pill->color();
            pill->setColor({pc.r, pc.g, pc.b, PillAlpha * text->color().a});
        }
    }
};

// On a screen where the hole sits low (a 4:3 tablet), the hint moves down and shrinks so that its
// track never crosses the hole.
void SwipeHintMotion::keepBelowTheHole() {
    const Velmora_PlayerController* player = Velmora_PlayerController::Instance;
    engine::Camera* camera = engine::Camera::main();
    if (!place || !safeArea || !canvas || !player || !player->hole || !camera) return;
    const engine::Vec3 centre = player->hole->position();
    const float radius = player->right ? glm::length(player->right->position() - centre) : 0.272f;
    // The rim nearest the camera is the lowest point of the hole on the screen.
    const engine::Vec3 rim = camera->worldToScreenPoint(centre - engine::Vec3(0, 0, radius));
    if (rim.z <= 0) return;
    const float scale = canvas->scaleFactor();
    if (scale <= 0) return;
    const float holeBottom =
        rim.y / scale - safeArea->canvasBox().min.y - RimGap;  // in the safe area's units
    const float room = holeBottom - Floor;
    const float k = std::clamp(room / (Above + Below), 0.6f, 1.0f);
    const float y = std::min(DefaultY, holeBottom - Above * k);
    place->anchoredPosition.y = std::max(y, Floor + Below * k);
    place->transform().setLocalScale({k, k, 1});
}

GameObject* iconIn(engine::Scene& s, engine::Transform* parent, engine::Icon i, engine::Color col,
                   Vec2 at, float size) {
    GameObject* o = ui::node(s, "icon", parent, {{0.5f, 0.5f}, at, {size, size}});
    ui::icon(o, i, col);
    return o;
}

hud::Systems buildSystems(engine::Scene& s) {
    GameObject* systems = s.createObject("interface");
    hud::Systems sys;
    if (!s.findObjectOfType<Velmora_Moves>(true)) systems->addComponent<Velmora_Moves>();
    if (!s.findObjectOfType<Velmora_ColorManager>(true))
        systems->addComponent<Velmora_ColorManager>();
    systems->addComponent<Velmora_BackButtonController>();
    systems->addComponent<Velmora_Clock>();
    systems->addComponent<Velmora_FPSController>();
    systems->addComponent<Velmora_QualityTester>();
    sys.clicks = systems->addComponent<Velmora_ClickListener>();
    sys.coins = systems->addComponent<Velmora_CoinMaster>();
    sys.ui = systems->addComponent<Velmora_InterfaceController>();
    // The settings menu reads the haptic switch when it is created, so it lives on an object
    // that is active from the start, not in the hidden settings card.
    sys.settings = systems->addComponent<Velmora_SettingsMenu>();
    GameObject* popupObject = s.createObject("popup controller", &systems->transform());
    sys.popup = popupObject->addComponent<Velmora_PopupController>();
    // The first front survives scene loads; the ones made by later loads remove themselves.
    s.createObject("ads")->addComponent<AdManager>();
    // The pacing component registers itself so that the admin menu's test buttons reach it.
    systems->addComponent<Velmora_AdManager>();
    // The cross-promotion loader survives scene loads like the front and reads the cloud once
    // per run; the push listener rides on its object, so it stays subscribed for the run.
    GameObject* cloud = s.createObject("cloud");
    cloud->addComponent<CloudAdScript>();
    cloud->addComponent<CustomMessaging>();
    return sys;
}

void buildMenuButtons(engine::Scene& s, engine::Transform* t, const hud::Systems& sys) {
    engine::Ref<Velmora_InterfaceController> ui = sys.ui;
    engine::Ref<Velmora_ClickListener> clicks = sys.clicks;
    auto place = [](float y) { return Place{{1, 1}, {-110, y}, {140, 140}}; };

    GameObject* settings =
        ui::button(s, "settings", t, place(-300), c::white, 42, tapped([ui, clicks] {
                       if (ui) ui->ONSerting();
                       if (clicks) clicks->onSettingsClicked();
                   }));
    iconIn(s, &settings->transform(), engine::Icon::Gear, c::ink, {0, 0}, 88);

    GameObject* noAds =
        ui::button(s, "no ads", t, place(-460), c::white, 42, tapped([] {
                       engine::Log::info("no-ads: no purchase is offered in this build");
                       Velmora_Toast::show("Ad-free play is not sold in this build yet");
                   }));
    iconIn(s, &noAds->transform(), engine::Icon::NoAds, c::pink, {0, 0}, 96);

    GameObject* shop = ui::button(s, "shop", t, place(-620), c::white, 42, tapped([ui, clicks] {
                                      if (ui) ui->ONShop();
                                      if (clicks) clicks->onShopClicked();
                                  }));
    iconIn(s, &shop->transform(), engine::Icon::Cart, c::ink, {0, 14}, 76);
    // The balance under the cart, so the player sees how close the next theme is.
    GameObject* balance =
        ui::node(s, "balance", &shop->transform(), {{0.5f, 0}, {0, 6}, {128, 46}});
    ui::rounded(balance, c::yellow, 23)->raycastTarget = false;
    iconIn(s, &balance->transform(), engine::Icon::Coin, c::on(c::yellow), {-40, 0}, 32);
    sys.coins->menuCoinText =
        ui::text(ui::node(s, "coins", &balance->transform(), {{0.5f, 0.5f}, {14, 1}, {84, 42}}),
                 "0", 32, c::on(c::yellow), true);

    GameObject* more = ui::button(s, "more games", t, place(-780), c::white, 42, tapped([ui] {
                                      if (ui) ui->ShowCrosspromo();
                                  }));
    const engine::Color tiles[] = {c::pink, c::yellow, c::lightBlue, c::ink};
    for (int i = 0; i < 4; ++i) {
        const Vec2 at{(i % 2 ? 22.0f : -22.0f), (i < 2 ? 22.0f : -22.0f)};
        ui::rounded(ui::node(s, "tile", &more->transform(), {{0.5f, 0.5f}, at, {36, 36}}), tiles[i],
                    10);
    }

    sys.ui->settingsButton = settings;
    sys.ui->noAdButton = noAds;
    sys.ui->shopButton = shop;
    sys.ui->MoreGame = more;
    sys.ui->_shopActive = true;
}

void buildSkipButton(engine::Scene& s, engine::Transform* t, const hud::Systems& sys) {
    engine::Ref<Velmora_ClickListener> clicks = sys.clicks;
    GameObject* skip =
        ui::button(s, "skip", t, {{0, 1}, {140, -300}, {200, 110}}, c::white, 55, tapped([clicks] {
                       if (clicks) clicks->OnClickSkipButtton();
                   }));
    iconIn(s, &skip->transform(), engine::Icon::Play, c::pink, {-22, 0}, 60);
    iconIn(s, &skip->transform(), engine::Icon::Play, c::pink, {14, 0}, 60);
    ui::rounded(ui::node(s, "bar", &skip->transform(), {{0.5f, 0.5f}, {44, 0}, {12, 44}}), c::pink,
                6);
    // A video badge: the skip is paid for with a rewarded video.
    GameObject* badge =
        ui::node(s, "video badge", &skip->transform(), {{1, 1}, {-6, -4}, {64, 46}});
    ui::rounded(badge, c::yellow, 14);
    iconIn(s, &badge->transform(), engine::Icon::Play, c::white, {3, 0}, 30);
    sys.ui->skipButton = skip;
}

void buildProgressBar(engine::Scene& s, engine::Transform* t) {
    GameObject* bar = ui::node(s, "progress bar", t, {{0.5f, 1}, {0, -110}, {900, 120}});
    ui::rounded(ui::node(s, "track", &bar->transform(), {{0.5f, 0.5f}, {0, 0}, {700, 58}}),
                {0.05f, 0.10f, 0.25f, 0.22f}, 29);
    auto* progress = bar->addComponent<Velmora_ProgressBar>();
    progress->fillTemplate = engine::Template("segment", [](GameObject& root) {
        auto* r = root.addComponent<engine::RectTransform>();
        r->anchorMin = {0, 0.32f};
        r->anchorMax = {0, 0.68f};
        ui::rounded(&root, {1, 1, 1, 0.9f}, 20);
        auto* fill =
            ui::rounded(ui::stretched(root.scene(), "fill", &root.transform()), c::yellow, 20);
        fill->fillMethod = engine::FillMethod::Horizontal;
        fill->fillAmount = 0;
    });
    GameObject* current =
        ui::node(s, "current level", &bar->transform(), {{0, 0.5f}, {60, 0}, {120, 120}});
    ui::circle(current, c::pink);
    progress->currentLevel =
        ui::text(ui::stretched(s, "number", &current->transform()), "1", 58, c::white);
    GameObject* next =
        ui::node(s, "next level", &bar->transform(), {{1, 0.5f}, {-60, 0}, {120, 120}});
    ui::circle(next, c::white);
    ui::ring(ui::stretched(s, "rim", &next->transform()), c::pink, 8);
    progress->nextLevel =
        ui::text(ui::stretched(s, "number", &next->transform()), "2", 58, c::pink);
}

void buildBonusParts(engine::Scene& s, engine::Transform* t, const hud::Systems& sys,
                     Velmora_GameController* game) {
    // The bonus countdown; the game controller shows its group in bonus mode only.
    GameObject* clock = ui::node(s, "bonus clock", t, {{0.5f, 1}, {0, -110}, {360, 120}});
    ui::rounded(clock, c::white, 60);
    GameObject* dial = ui::node(s, "dial", &clock->transform(), {{0, 0.5f}, {62, 0}, {78, 78}});
    ui::ring(dial, c::pink, 10);
    ui::rounded(ui::node(s, "hand", &dial->transform(), {{0.5f, 0.5f}, {0, 12}, {10, 30}}), c::pink,
                5);
    GameObject* timeObject =
        ui::node(s, "time", &clock->transform(), {{0.5f, 0.5f}, {34, 4}, {260, 110}});
    auto* time = ui::text(timeObject, "30<size=40>.00</size>", 76, c::ink);
    clock->addComponent<Velmora_ClockWarning>()->time = time;
    if (game)
        game->timeText = time;
    else
        engine::Log::warning("interface: no game controller yet; the bonus countdown has no label");

    GameObject* counter = ui::node(s, "bonus coins", t, {{0, 1}, {150, -110}, {250, 104}});
    ui::rounded(counter, c::white, 52);
    iconIn(s, &counter->transform(), engine::Icon::Coin, c::yellow, {-78, 0}, 78);
    GameObject* countObject =
        ui::node(s, "count", &counter->transform(), {{0.5f, 0.5f}, {36, 2}, {160, 100}});
    sys.coins->bonusCoinText =
        ui::text(countObject, "0", 60, c::ink, true, engine::TextAlignment::MiddleLeft);

    // Below the menu buttons' column on the right, which it must not touch.
    GameObject* banner = ui::node(s, "bonus banner", t, {{0.5f, 1}, {-30, -560}, {700, 160}});
    auto* group = banner->addComponent<engine::CanvasGroup>();
    ui::dropShadow(s, &banner->transform(), {{0.5f, 0.5f}, {0, 0}, {700, 160}}, 80);
    ui::rounded(ui::stretched(s, "ribbon", &banner->transform()), c::yellow, 80);
    ui::text(ui::node(s, "caption", &banner->transform(), {{0.5f, 0.5f}, {0, 4}, {520, 150}}),
             "BONUS", 88, c::white);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* coin =
            ui::node(s, "coin", &banner->transform(), {{0.5f, 0.5f}, {side * 272, 0}, {112, 112}});
        ui::circle(coin, c::white);
        iconIn(s, &coin->transform(), engine::Icon::Coin, c::yellow, {0, 0}, 92);
    }
    sys.ui->bonusImage = group;
}

// Below the progress bar, between the skip button and the menu column, above the bonus banner.
void buildSaveHint(engine::Scene& s, engine::Transform* t) {
    GameObject* holder = ui::node(s, "save hint", t, {{0.5f, 1}, {-5, -400}, {640, 130}});
    GameObject* panel = ui::stretched(s, "panel", &holder->transform());
    auto* group = panel->addComponent<engine::CanvasGroup>();
    ui::dropShadow(s, &panel->transform(), {{0.5f, 0.5f}, {0, 0}, {640, 130}}, 65);
    ui::rounded(ui::stretched(s, "pill", &panel->transform()), c::white, 65);
    // A ball with a cross in the colour of what must stay on the platform; the hint paints it
    // from the palette when it shows, since a theme recolours those objects.
    GameObject* ball =
        ui::node(s, "avoid ball", &panel->transform(), {{0, 0.5f}, {78, 0}, {88, 88}});
    ui::circle(ui::stretched(s, "edge", &ball->transform(), -4), c::ink);
    engine::Image* swatch = ui::circle(ui::stretched(s, "swatch", &ball->transform()), c::pink);
    GameObject* cross = iconIn(s, &ball->transform(), engine::Icon::Cross, c::white, {0, 0}, 46);
    ui::text(ui::node(s, "caption", &panel->transform(), {{0.5f, 0.5f}, {60, 2}, {480, 110}}),
             "Avoid this colour!", 44, c::ink);
    auto* saveHint = holder->addComponent<Velmora_SaveHint>();
    saveHint->hint = group;
    saveHint->swatch = swatch;
    saveHint->cross = cross->getComponent<engine::Image>();
}

void buildSwipeHint(engine::Scene& s, engine::Transform* t, const hud::Systems& sys) {
    // Every part is white with a dark edge, and the caption sits on a dark glass pill, so the hint
    // reads on every theme's platform, on its rim and on the bonus platform alike.
    GameObject* hint = ui::node(s, "swipe hint", t, {{0.5f, 0}, {0, 420}, {600, 400}});
    auto* motion = hint->addComponent<SwipeHintMotion>();
    motion->group = hint->addComponent<engine::CanvasGroup>();
    motion->place = hint->getComponent<engine::RectTransform>();
    motion->safeArea = t->gameObject().getComponent<engine::RectTransform>();
    for (engine::Transform* up = t; up; up = up->parent())
        if (auto* c = up->gameObject().getComponent<engine::Canvas>()) motion->canvas = c;
    motion->followers.push_back(ui::rounded(
        ui::node(s, "track edge", &hint->transform(), {{0.5f, 0.5f}, {0, 90}, {432, 28}}), c::ink,
        14));
    auto* track = ui::rounded(
        ui::node(s, "track", &hint->transform(), {{0.5f, 0.5f}, {0, 90}, {420, 16}}), c::white, 8);
    motion->followers.push_back(track);
    for (float side : {-1.0f, 1.0f}) {
        for (auto [col, size] : {std::pair{c::ink, 76.0f}, std::pair{c::white, 56.0f}}) {
            GameObject* arrow =
                iconIn(s, &hint->transform(), engine::Icon::Play, col, {side * 240, 90}, size);
            if (side < 0) arrow->transform().setLocalEulerAngles({0, 0, 180});
            motion->followers.push_back(arrow->getComponent<engine::Image>());
        }
    }
    GameObject* hand =
        ui::node(s, "hand", &hint->transform(), {{0.5f, 0.5f}, {0, -10}, {210, 210}});
    hand->getComponent<engine::RectTransform>()->pivot = {0.4f, 0.85f};  // the fingertip leads
    GameObject* outline = ui::stretched(s, "outline", &hand->transform(), -9);
    motion->followers.push_back(ui::icon(outline, engine::Icon::Hand, c::ink));
    GameObject* palm = ui::stretched(s, "palm", &hand->transform());
    motion->hand = ui::icon(palm, engine::Icon::Hand, c::white);
    motion->mover = hand;
    motion->pill =
        ui::rounded(ui::node(s, "pill", &hint->transform(), {{0.5f, 0.5f}, {0, -172}, {600, 104}}),
                    {c::ink.r, c::ink.g, c::ink.b, SwipeHintMotion::PillAlpha}, 52);
    motion->pill->raycastTarget = false;
    motion->textShadow = ui::text(
        ui::node(s, "text shadow", &hint->transform(), {{0.5f, 0.5f}, {0, -175}, {700, 90}}),
        "SWIPE TO MOVE", 54, c::ink);
    motion->text =
        ui::text(ui::node(s, "text", &hint->transform(), {{0.5f, 0.5f}, {0, -170}, {700, 90}}),
                 "SWIPE TO MOVE", 54, c::white);
    sys.ui->swipeImage = motion->hand;
    sys.ui->swipeText = motion->text;
}

/// Over every popup, at the bottom of the screen; the toast keeps itself above the banner.
void buildToast(engine::Scene& s, engine::Transform* top) {
    GameObject* holder = ui::node(
        s, "toast", top, {{0.5f, 0}, {0, Velmora_Toast::BottomClearance}, {960, 124}, {0.5f, 0}});
    GameObject* pill =
        ui::node(s, "pill", &holder->transform(), {{0.5f, 0.5f}, {0, 0}, {600, 124}});
    auto* group = pill->addComponent<engine::CanvasGroup>();
    ui::rounded(ui::stretched(s, "shadow", &pill->transform(), -4), {0, 0, 0, 0.18f}, 66)
        ->raycastTarget = false;
    ui::rounded(ui::stretched(s, "face", &pill->transform()), {0.09f, 0.10f, 0.16f, 0.90f}, 62)
        ->raycastTarget = false;
    auto* label = ui::text(ui::stretched(s, "text", &pill->transform()), "", 46, c::white);
    label->wrap = false;
    auto* toast = holder->addComponent<Velmora_Toast>();
    toast->pill = group;
    toast->label = label;
}

}  // namespace

void buildGameHud(engine::Scene& s) {
    if (s.find("hud canvas")) {
        engine::Log::warning(
            "interface: the scene already has its heads-up display; not built twice");
        return;
    }
    // Creation callbacks wait until every reference below is set (also outside a scene load).
    s.beginBuild();
    Velmora_GameController* game = Velmora_GameController::instance;
    if (!game) game = s.findObjectOfType<Velmora_GameController>(true);
    const hud::Systems sys = buildSystems(s);

    GameObject* root = s.createObject("hud canvas");
    root->addComponent<engine::RectTransform>();
    auto* canvas = root->addComponent<engine::Canvas>();
    canvas->referenceResolution = {1080, 1920};
    engine::Transform* top = &root->transform();
    GameObject* safe = ui::stretched(s, "safe area", top);
    safe->addComponent<Velmora_NimbCanvasScaler>();
    engine::Transform* t = &safe->transform();

    buildProgressBar(s, t);
    buildBonusParts(s, t, sys, game);
    buildSkipButton(s, t, sys);
    buildMenuButtons(s, t, sys);
    buildSwipeHint(s, t, sys);
    buildSaveHint(s, t);

    hud::buildWinPopup(s, top, sys);
    hud::buildGameOverPopup(s, top, sys);
    hud::buildBonusPopup(s, top, sys);
    hud::buildPauseCard(s, top);
    hud::buildShopPanel(s, top, sys);
    hud::buildSettingsPanel(s, top, sys);
    hud::buildAdminPopup(s, top, t);
    hud::buildRateUsPopup(s, top, sys);
    hud::buildPopupLayer(s, top, sys);
    buildToast(s, top);
    s.createObject("resume veil")->addComponent<Velmora_ResumeVeil>();
    s.createObject("screen awake")->addComponent<Velmora_ScreenAwake>();
    s.endBuild();
}

}  // namespace scenes
