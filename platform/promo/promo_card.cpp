/*
 * Builds, animates and removes the card that shows one promoted game. present() makes a new tree
 * of objects from a record, update() pops it in, fits it to the screen and fills in the picture
 * once its texture is there, and hide() destroys the tree. _content tells whether a card is up.
 * Presses and the back key only call the package's open() or closePromotion(), and update() also
 * drives the package through tick().
 */
#include "platform/promo/promo_card.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "platform/ads/stand_in_ad_view.h"
#include "platform/promo/promo_package.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr Color kInk{0.17f, 0.18f, 0.26f, 1};
constexpr Color kMist{0.55f, 0.58f, 0.66f, 1};
constexpr Color kShadow{0.05f, 0.10f, 0.25f, 0.22f};
constexpr Color kDim{0.02f, 0.04f, 0.12f, 0.62f};
constexpr Color kFallback{0.49f, 0.78f, 1, 1};
constexpr float kPopTime = 0.22f;
// The card with its shadow, and the room kept around it.
constexpr engine::Vec2 kCardSize{860, 1190};
constexpr float kCardMargin = 24;

// The card's builders: the widget kit's, placed under a parent object; its labels show text as
// typed.
GameObject* node(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                 Vec2 pivot = {0.5f, 0.5f}) {
    return engine::ui::node(parent->scene(), name, &parent->transform(),
                            {anchor, position, size, pivot});
}

// Takes no presses unless `hit` is set, so the band and the picture lying over the card's body let
// a press through to the body's button.
engine::Image* rounded(GameObject* o, Color c, float radius, bool hit = false) {
    engine::Image* img = engine::ui::rounded(o, c, radius);
    img->raycastTarget = hit;
    return img;
}

engine::Label* label(GameObject* o, const std::string& text, float size, Color c, bool bold,
                     bool wrap) {
    engine::Label* l =
        engine::ui::text(o, text, size, c, bold, engine::TextAlignment::MiddleCenter, wrap);
    l->richText = false;  // names and descriptions come from outside: shown as typed
    return l;
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

// Takes six or eight hex digits with or without '#'; "#FF8000" gives 1, about 0.5, 0 and an alpha
// of 1. On false, out is left untouched.
bool PromoCard::parseColor(const std::string& hex, float out[4]) {
    std::string h = hex.size() && hex[0] == '#' ? hex.substr(1) : hex;
    if (h.size() != 6 && h.size() != 8) return false;
    // Checked first because strtol would accept a sign or a space and would turn other bad text
    // into 0 without a word.
    if (h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    for (int i = 0; i < 4; ++i)
        out[i] = i * 2 < int(h.size())
                     ? float(std::strtol(h.substr(i * 2, 2).c_str(), nullptr, 16)) / 255.0f
                     : 1.0f;
    return true;
}

void PromoCard::present(const PromoRecord& record) {
    hide();
    float rgba[4];
    // An alpha in the record's colour is dropped, so the tone is always opaque.
    const Color tone =
        parseColor(record.m_Color, rgba) ? Color{rgba[0], rgba[1], rgba[2], 1} : kFallback;
    const Color deep = mix(tone, {0, 0, 0, 1}, 0.25f);

    GameObject* root = scene().createObject("promotion", &gameObject().transform());
    root->addComponent<engine::RectTransform>()->stretch();
    root->addComponent<engine::CanvasGroup>();
    _content = root;

    // Behind the card: a dimmed screen that takes the press, so the game below sees none.
    GameObject* backdrop = node(root, "backdrop", {0.5f, 0.5f}, {0, 0}, {0, 0});
    backdrop->getComponent<engine::RectTransform>()->stretch();
    engine::ui::fill(backdrop, kDim)->raycastTarget = true;
    backdrop->addComponent<engine::Button>()->onClick.add([this] {
        if (package) package->closePromotion();
    });

    // update() finds this object by the name "card"; under another name it would neither pop in
    // nor be fitted to the screen.
    GameObject* card = node(root, "card", {0.5f, 0.5f}, {0, 20}, {860, 1160});
    rounded(node(card, "shadow", {0.5f, 0.5f}, {0, -14}, {860, 1160}), kShadow, 60);
    rounded(node(card, "body", {0.5f, 0.5f}, {0, 0}, {860, 1160}), Color::white(), 60, true);
    auto* body = card->transform().find("body")->gameObject().addComponent<engine::Button>();
    // The card's white is no button face: a finger held or dragged on it does not grey it.
    body->pressedColor = body->normalColor;
    body->onClick.add([this] {
        if (package) package->open();
    });
    rounded(node(card, "band", {0.5f, 1}, {0, 0}, {860, 470}, {0.5f, 1}),
            mix(tone, Color::white(), 0.35f), 60);
    // A square strip over the band's last 60 units (410 + 60 = 470) hides its lower rounded
    // corners, so only the top ones, which follow the card's, stay round. Both pieces need the
    // same colour.
    rounded(node(card, "band edge", {0.5f, 1}, {0, -410}, {860, 60}, {0.5f, 1}),
            mix(tone, Color::white(), 0.35f), 0);

    // From here down to the description, parts hang from the card's top edge, with negative y
    // going down: the picture covers 60 to 420, inside the band's 470, and the caption starts at
    // 510.
    GameObject* tile = node(card, "picture", {0.5f, 1}, {0, -60}, {360, 360}, {0.5f, 1});
    _picture = rounded(tile, tone, 72);
    _imageUrl = record.imageUrl();

    label(node(card, "caption", {0.5f, 1}, {0, -510}, {760, 50}, {0.5f, 1}), "NEW GAME FOR YOU", 32,
          kMist, true, false);
    label(node(card, "name", {0.5f, 1}, {0, -565}, {780, 110}, {0.5f, 1}), record.m_Name, 78, deep,
          true, false);
    auto* about = label(node(card, "description", {0.5f, 1}, {0, -690}, {720, 170}, {0.5f, 1}),
                        record.m_Description, 40, kInk, false, true);
    about->lineSpacing = 1.15f;

    GameObject* play = node(card, "play", {0.5f, 0}, {0, 70}, {600, 150}, {0.5f, 0});
    rounded(node(play, "shadow", {0.5f, 0.5f}, {0, -10}, {600, 150}), kShadow, 75);
    GameObject* face = node(play, "face", {0.5f, 0.5f}, {0, 0}, {600, 150});
    rounded(face, tone, 75, true);
    face->addComponent<engine::Button>()->onClick.add([this] {
        engine::Trace::emit("ui", "press", {{"button", "promotion play"}});
        if (package) package->open();
    });
    auto* playIcon =
        node(face, "icon", {0.5f, 0.5f}, {-120, 0}, {70, 70})->addComponent<engine::Image>();
    playIcon->setIcon(engine::Icon::Play);
    playIcon->raycastTarget = false;
    label(node(face, "text", {0.5f, 0.5f}, {30, 0}, {300, 120}), "PLAY", 64, Color::white(), true,
          false);

    GameObject* close = node(card, "close", {1, 1}, {-20, -20}, {120, 120}, {1, 1});
    auto* closeFace = close->addComponent<engine::Image>();
    closeFace->shape = engine::ImageShape::Circle;
    closeFace->setColor(Color::white());
    close->addComponent<engine::Button>()->onClick.add([this] {
        engine::Trace::emit("ui", "press", {{"button", "promotion close"}});
        if (package) package->closePromotion();
    });
    auto* cross =
        node(close, "cross", {0.5f, 0.5f}, {0, 0}, {56, 56})->addComponent<engine::Image>();
    cross->setIcon(engine::Icon::Cross);
    cross->setColor(kInk);
    cross->raycastTarget = false;

    // The scale the pop starts from, the same 0.85 as in update().
    card->transform().setLocalScale(engine::Vec3(0.85f));
    _age = 0;
}

// Does nothing harmful when no card is up. _picture points into the destroyed tree, so it must be
// cleared with it; update() tests it before use.
void PromoCard::hide() {
    if (GameObject* c = _content.get()) scene().destroy(c);
    _content = nullptr;
    _picture = nullptr;
}

void PromoCard::update() {
    // Runs even with no card up, so the package keeps getting its tick. _content is read only
    // afterwards, so a card put up or taken down by the tick is noticed in this same frame.
    if (package) package->tick();
    GameObject* content = _content.get();
    if (!content) return;
    // The back key closes the card, as a cross-promotion dialog does on a phone.
    if (engine::Input::keyUp(engine::Key::Escape)) {         // not the one closing an ad above it
        engine::Input::state().useKey(engine::Key::Escape);  // the card's, not the game's too
        engine::Trace::emit("ui", "press", {{"button", "promotion back"}});
        if (package) package->closePromotion();
        // Closing may have destroyed the tree that `content` points to, so nothing below may touch
        // it.
        return;
    }
    // Pop in: a short ease-out of scale and fade.
    _age += engine::Time::unscaledDeltaTime();
    // Halfway, at 0.11 s, t is 0.5 and ease 0.75, which gives an alpha of 0.75 and a scale of
    // 0.9625 times the fit. Past kPopTime both stay at their final values, but the fit is still
    // worked out every frame, so the card follows a turned screen.
    const float t = std::clamp(_age / kPopTime, 0.0f, 1.0f);
    const float ease = 1 - (1 - t) * (1 - t);
    content->getComponent<engine::CanvasGroup>()->alpha = ease;
    if (auto* card = content->transform().find("card")) {
        // Inside the safe area and above the banner, in either orientation.
        const auto* canvas = gameObject().getComponent<engine::Canvas>();
        const engine::ui::Fit fit =
            canvas ? engine::ui::fitSafeArea(*canvas, kCardSize, kCardMargin,
                                             StandInAdView::bannerHeightPixels())
                   : engine::ui::Fit{};
        card->setLocalScale(engine::Vec3(fit.scale * (0.85f + 0.15f * ease)));
        // The card is anchored at the canvas's middle while the fit's centre counts from its
        // bottom-left, hence the half size taken off: on a 1080 x 1920 canvas a centre of (540,
        // 1000) becomes (0, 40). This replaces the position given in present().
        if (auto* r = card->gameObject().getComponent<engine::RectTransform>(); r && canvas)
            r->anchoredPosition = fit.centre - canvas->size() * 0.5f;
    }
    // Asked again each frame until a texture comes; until then, or with an empty address, the tile
    // keeps the plain tone.
    if (package && _picture && !_imageUrl.empty() && !_picture->texture)
        if (auto texture = package->images().texture(_imageUrl)) {
            _picture->texture = texture;
            _picture->setColor(Color::white());
        }
}
