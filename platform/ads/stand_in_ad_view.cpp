/*
 * Builds one canvas at awake, holding a banner, a full-screen advertisement and a close question,
 * and from then on only switches those parts on and off. showFullScreen stores the request in _ad
 * and restyles the shared widgets for its kind; update then runs the clock and decides when the
 * ways out open. Button presses and the back key go through askToClose to closeFullScreen, which
 * undoes the pause and the input capture before it calls the owner back. Whether an advertisement
 * is up is kept nowhere else than in the active flag of _full.
 */
#include "platform/ads/stand_in_ad_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "platform/overlay_queue.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;
using ui::icon;
using ui::node;
using ui::stretched;

// The creatives' texts wrap at their boxes.
engine::Label* text(GameObject* o, const std::string& t, float size, Color c, bool bold = true) {
    return ui::text(o, t, size, c, bold, engine::TextAlignment::MiddleCenter, true);
}

// The test creatives' colours: plainly not the game's own, so a player tells ad from game.
constexpr Color kInterBack{0.20f, 0.14f, 0.45f, 1};
constexpr Color kRewardBack{0.04f, 0.36f, 0.40f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.17f, 0.18f, 0.26f, 1};
constexpr Color kSlate{0.45f, 0.48f, 0.56f, 1};
constexpr Color kYellow{1, 0.7647f, 0.0039f, 1};
constexpr Color kPink{1, 0.1098f, 0.4902f, 1};
constexpr Color kVeil{1, 1, 1, 0.18f};

}  // namespace

void StandInAdView::awake() {
    scene().dontDestroyOnLoad(&gameObject());
    build();
}

void StandInAdView::onDestroy() {
    // The capture is released only if an advertisement of this view holds it, and only while there
    // is still an engine to release it in.
    if (fullScreenShowing() && engine::Engine::hasCurrent()) engine::Input::setCaptured(false);
    resumeGame();
}

// Called on show and again on each frame, so it must not mistake its own 0 for the game's scale.
// From scale 1 it remembers 1 and sets 0; the next call sees 0 with a remembered scale and
// returns. If something sets 1.5 meanwhile, 1.5 replaces the 1. A game already at 0 has 0
// remembered, and gets 0 back.
void StandInAdView::pauseGame() {
    const float scale = engine::Time::timeScale();
    if (scale == 0 && _resumeScale) return;
    // A scale set meanwhile (a scene load under the advertisement) is the one to go back to.
    _resumeScale = scale;
    engine::Time::setTimeScale(0);
}

void StandInAdView::resumeGame() {
    // The exchange empties _resumeScale, so a second call, say from onDestroy after a close,
    // leaves the game's scale alone. The test is for a remembered scale, not for a non-zero one.
    if (_resumeScale) engine::Time::setTimeScale(*std::exchange(_resumeScale, std::nullopt));
}

void StandInAdView::build() {
    engine::Scene& s = scene();
    // Above every canvas of the game.
    GameObject* canvasObject = &ui::canvas(s, "advertisements", &transform(), 1000)->gameObject();
    _canvas = canvasObject;
    engine::Transform* root = &canvasObject->transform();

    // The banner: along the bottom of the safe area, under the full-screen advertisement.
    GameObject* banner = node(s, "ad banner", root, {{0.5f, 0}, {0, 0}, {1080, BannerHeight}});
    // With the pivot on the bottom edge, the y that layout() sets is where the banner's lower edge
    // lies, whatever its height.
    banner->getComponent<engine::RectTransform>()->pivot = {0.5f, 0};
    ui::fill(banner, kWhite)->raycastTarget = true;
    // The handler is looked up at the press, so setBannerVisible can replace it without touching
    // the button.
    banner->addComponent<engine::Button>()->onClick.add([this] {
        if (_bannerClicked) _bannerClicked();
    });
    engine::Transform* b = &banner->transform();
    GameObject* line = node(s, "edge", b, {{0.5f, 1}, {0, -2}, {1080, 4}});
    ui::fill(line, {0.05f, 0.10f, 0.25f, 0.12f});
    GameObject* mark = node(s, "ad mark", b, {{0, 0.5f}, {90, 0}, {100, 100}});
    ui::rounded(mark, kInterBack, 24);
    icon(node(s, "icon", &mark->transform(), {{0.5f, 0.5f}, {0, 0}, {60, 60}}), engine::Icon::Star,
         kYellow);
    auto* caption = text(node(s, "caption", b, {{0, 0.5f}, {470, 0}, {600, 100}}),
                         "Velmora Ads  <color=#b8bfcc>test banner</color>", 42, kInk);
    caption->alignment = engine::TextAlignment::MiddleLeft;
    caption->wrap = false;
    GameObject* open = node(s, "open", b, {{1, 0.5f}, {-120, 0}, {180, 90}});
    ui::rounded(open, kPink, 45);
    text(stretched(s, "caption", &open->transform()), "OPEN", 44, kWhite);
    banner->setActive(false);
    _banner = banner;

    // The full-screen advertisement: a backdrop over the whole screen that takes every press,
    // and its controls inside the safe area.
    GameObject* full = stretched(s, "full-screen ad", root);
    ui::fill(full, kInterBack)->raycastTarget = true;
    _full = full;
    // Two soft discs give the backdrop some depth.
    ui::circle(node(s, "glow", &full->transform(), {{0, 1}, {60, -260}, {900, 900}}),
               {1, 1, 1, 0.06f});
    ui::circle(node(s, "glow", &full->transform(), {{1, 0}, {-40, 300}, {1100, 1100}}),
               {1, 1, 1, 0.05f});
    GameObject* safe = stretched(s, "ad safe area", &full->transform());
    engine::Transform* t = &safe->transform();
    _safe = safe;

    GameObject* tag = node(s, "ad tag", t, {{0, 1}, {130, -80}, {190, 76}});
    ui::rounded(tag, kVeil, 38);
    text(stretched(s, "caption", &tag->transform()), "TEST AD", 34, kWhite);

    GameObject* card = node(s, "creative", t, {{0.5f, 0.5f}, {0, 60}, {860, 1060}});
    ui::rounded(card, kWhite, 64);
    engine::Transform* c = &card->transform();
    GameObject* badge = node(s, "badge", c, {{0.5f, 1}, {0, -230}, {300, 300}});
    _ring = ui::circle(badge, kYellow);
    // showFullScreen reaches this icon as child 0 of the badge to swap Star and Play, so it has to
    // stay the badge's first child.
    icon(node(s, "icon", &badge->transform(), {{0.5f, 0.5f}, {0, 0}, {170, 170}}),
         engine::Icon::Star, kWhite);
    text(node(s, "title", c, {{0.5f, 0.5f}, {0, 30}, {780, 130}}), "VELMORA ADS", 84, kInk)->wrap =
        false;
    _status =
        text(node(s, "body", c, {{0.5f, 0.5f}, {0, -120}, {700, 160}}), "", 44, kSlate, false);
    GameObject* cta = node(s, "call to action", c, {{0.5f, 0}, {0, 150}, {600, 160}});
    ui::rounded(cta, kYellow, 80)->raycastTarget = true;
    cta->addComponent<engine::Button>()->onClick.add([this] { press(false); });
    text(stretched(s, "caption", &cta->transform()), "LEARN MORE", 64, kWhite);

    // Rewarded videos: how much of the video has run.
    GameObject* track = node(s, "video progress", t, {{0.5f, 0}, {0, 150}, {860, 28}});
    ui::rounded(track, kVeil, 14);
    // showFullScreen hides the whole track through the parent of _progress, so the bar must stay a
    // direct child of it.
    GameObject* bar = stretched(s, "bar", &track->transform());
    _progress = ui::fill(bar, kYellow);
    _progress->fillMethod = engine::FillMethod::Horizontal;

    // Top right: the seconds left, then the close button in their place.
    GameObject* count = node(s, "ad countdown", t, {{1, 1}, {-110, -90}, {120, 120}});
    ui::circle(count, kVeil);
    _countdown = text(stretched(s, "seconds", &count->transform()), "5", 60, kWhite);
    // Same place and size as the countdown: the code that shows one hides the other. A rewarded
    // video shows this button from the start.
    GameObject* close = node(s, "ad close", t, {{1, 1}, {-110, -90}, {120, 120}});
    _closeFace = ui::circle(close, kWhite);
    _closeFace->raycastTarget = true;
    close->addComponent<engine::Button>()->onClick.add([this] { press(true); });
    _closeIcon = icon(node(s, "icon", &close->transform(), {{0.5f, 0.5f}, {0, 0}, {56, 56}}),
                      engine::Icon::Cross, kInk);
    _close = close;
    // Being a child of the full-screen object, the question disappears with it, though its own
    // active flag stays as it was.
    buildConfirm(&full->transform());
    full->setActive(false);
}

// Works from the screen size alone, so it needs no view to exist. At a canvas scale of 2 the 150
// units come to 300 pixels; the safe area's bottom inset is not included.
float StandInAdView::bannerHeightPixels() {
    const Vec2 screen{float(engine::Screen::width()), float(engine::Screen::height())};
    return BannerHeight * engine::Canvas::scaleFor(screen, {1080, 1920}, ui::screenMatch());
}

void StandInAdView::buildConfirm(engine::Transform* full) {
    engine::Scene& s = scene();
    // Over the whole advertisement: a dim that takes every press, and a small dialog.
    GameObject* confirm = stretched(s, "ad close confirm", full);
    ui::fill(confirm, {0, 0, 0, 0.55f})->raycastTarget = true;
    GameObject* box = node(s, "dialog", &confirm->transform(), {{0.5f, 0.5f}, {0, 0}, {860, 560}});
    ui::rounded(box, kWhite, 56)->raycastTarget = true;
    engine::Transform* b = &box->transform();
    text(node(s, "question", b, {{0.5f, 1}, {0, -120}, {760, 90}}), "Close the video?", 64, kInk);
    text(node(s, "detail", b, {{0.5f, 1}, {0, -215}, {760, 80}}), "You won't get the reward.", 46,
         kSlate, false);
    // The outer lambda may capture by reference because it runs only inside this function. The
    // click handler outlives the call, so it takes its own copy of close.
    auto answer = [&](const char* name, float x, Color face, Color ink, const char* caption,
                      bool close) {
        GameObject* o = node(s, name, b, {{0.5f, 0}, {x, 120}, {340, 140}});
        ui::rounded(o, face, 70)->raycastTarget = true;
        o->addComponent<engine::Button>()->onClick.add([this, close] { answerConfirm(close); });
        text(stretched(s, "caption", &o->transform()), caption, 56, ink);
        return o;
    };
    // Resume is the strong answer: the player came for the reward.
    _resume = answer("ad resume", 190, kYellow, kWhite, "RESUME", false);
    _confirmClose = answer("ad close", -190, {0.93f, 0.94f, 0.96f, 1}, kInk, "CLOSE", true);
    confirm->setActive(false);
    _confirm = confirm;
}

// Both flags count: reset() hides the advertisement without clearing the question's own flag,
// which alone would then still say the question is up.
bool StandInAdView::confirmingClose() const {
    return fullScreenShowing() && _confirm && _confirm->activeSelf();
}

// An interstitial, or a video that has ended, closes straight away. The interstitial's countdown
// is not checked here: update() keeps the close button hidden and holds back the back key until it
// is over.
void StandInAdView::askToClose() {
    if (_ad.rewarded && !_ended) {
        if (_confirm) _confirm->setActive(true);
        return;
    }
    closeFullScreen();
}

void StandInAdView::answerConfirm(bool close) {
    if (!confirmingClose()) return;
    _confirm->setActive(false);
    if (close) closeFullScreen();
}

// Converts the safe area from pixels to canvas units by dividing by the scale, which is read only
// after refresh() has taken in the new match value. At scale 1.5, a safe area from y 90 to 2790 on
// a 2880-pixel-high screen becomes 60 to 1860 of 1920 units. The upper offset counts from the
// canvas's top right corner, hence 1860 - 1920 = -60.
void StandInAdView::layout() {
    auto* canvas = _canvas ? _canvas->getComponent<engine::Canvas>() : nullptr;
    if (!canvas) return;
    canvas->matchWidthOrHeight = ui::screenMatch();
    canvas->refresh();
    const float scale = canvas->scaleFactor();
    const engine::Rect safe = engine::Screen::safeArea();
    const Vec2 size = canvas->size();
    const Vec2 low{safe.x / scale, safe.y / scale};
    const Vec2 high{(safe.x + safe.width) / scale, (safe.y + safe.height) / scale};
    if (auto* r = _safe ? _safe->getComponent<engine::RectTransform>() : nullptr) {
        r->setOffsetMin(low);
        r->setOffsetMax(high - size);
    }
    if (auto* r = _banner ? _banner->getComponent<engine::RectTransform>() : nullptr) {
        // The banner is anchored to the bottom centre, so x is the distance between the two
        // centres: a safe area from 100 to 1920 on a canvas 1920 wide gives 1010 - 960 = 50.
        r->anchoredPosition = {(low.x + high.x) * 0.5f - size.x * 0.5f, low.y};
        r->sizeDelta = {high.x - low.x, BannerHeight};
    }
}

// Layout runs even with no advertisement up, so the banner follows changes of screen size and safe
// area. Since showFullScreen calls this directly, onFrame runs then as well.
void StandInAdView::update() {
    if (onFrame) onFrame();
    layout();
    if (!fullScreenShowing()) return;
    pauseGame();
    engine::InputState& input = engine::Input::state();
    if (confirmingClose()) {
        // The video holds while the player decides; back means "resume", as on a phone.
        if (input.keyDown(engine::Key::Escape)) {
            input.useKey(engine::Key::Escape);
            answerConfirm(false);
        }
        // Leaving here is what holds the video: _elapsed does not grow, and the close check
        // further down is not reached.
        return;
    }
    // The time scale is 0 while the advertisement is up, so scaled time would never advance the
    // countdown.
    _elapsed += engine::Time::unscaledDeltaTime();
    const float length = _ad.rewarded ? RewardedSeconds : InterstitialSeconds;
    const float left = std::max(0.0f, length - _elapsed);
    if (_ad.rewarded) {
        _progress->fillAmount = std::min(1.0f, _elapsed / length);
        // _ended latches the finish, so onEnded is called once per video although left stays at 0
        // on the frames after it.
        if (!_ended && left <= 0) {
            _ended = true;
            _status->text = "Reward earned! You may close the video.";
            _closeFace->setColor(kPink);
            _closeIcon->setColor(kWhite);
            if (_ad.onEnded) _ad.onEnded();
        } else if (!_ended) {
            // Rounding up keeps "0 s left" from showing before the end: 9.2 seconds left read as
            // 10, and 0.1 as 1.
            _status->text =
                "Watch to the end for your reward: " + std::to_string(int(std::ceil(left))) +
                " s left";
        }
    } else {
        _countdown->text = std::to_string(int(std::ceil(left)));
        _close->setActive(left <= 0);
        _countdown->gameObject().setActive(left > 0);
    }
    // The back key closes the advertisement once it may be closed, as on a phone (a rewarded
    // video not yet watched asks first). The press is the advertisement's either way: the game
    // behind it never sees it.
    const bool closable = _ad.rewarded || left <= 0;
    if (input.keyDown(engine::Key::Escape)) {
        input.useKey(engine::Key::Escape);
        if (closable) askToClose();
    }
}

// Both kinds share the same widgets, so every look that differs is set for both here; otherwise
// the previous advertisement's colours, icon or texts would remain.
void StandInAdView::showFullScreen(FullScreen ad) {
    _ad = std::move(ad);
    _elapsed = 0;
    _ended = false;
    GameObject* full = _full.get();
    if (!full) return;
    full->getComponent<engine::Image>()->setColor(_ad.rewarded ? kRewardBack : kInterBack);
    _ring->setColor(_ad.rewarded ? kPink : kYellow);
    _ring->gameObject().transform().child(0)->gameObject().getComponent<engine::Image>()->setIcon(
        _ad.rewarded ? engine::Icon::Play : engine::Icon::Star);
    _status->text = _ad.rewarded ? "" : "A test advertisement. Real ads appear in store builds.";
    _progress->gameObject().transform().parent()->gameObject().setActive(_ad.rewarded);
    _progress->fillAmount = 0;
    _closeFace->setColor(_ad.rewarded ? kVeil : kWhite);
    _closeIcon->setColor(_ad.rewarded ? kWhite : kInk);
    _close->setActive(_ad.rewarded);
    _countdown->gameObject().setActive(!_ad.rewarded);
    _countdown->text = std::to_string(int(InterstitialSeconds));
    // The flag can still be set from an earlier video that reset() hid while its question was up.
    if (_confirm) _confirm->setActive(false);
    full->setActive(true);
    // The other screens wait while it is up (an interstitial came through the queue already).
    engine::Ref<StandInAdView> self = this;
    OverlayQueue::current().opened(
        _ad.rewarded ? OverlayQueue::Kind::Video : OverlayQueue::Kind::Interstitial,
        [self] { return self && self->fullScreenShowing(); });
    engine::Input::setCaptured(true);
    pauseGame();
    layout();
    update();  // the first look is the full one, even before the next frame
}

bool StandInAdView::fullScreenShowing() const {
    return _full && _full->activeSelf();
}

void StandInAdView::press(bool closeButton) {
    if (!fullScreenShowing()) return;
    if (closeButton)
        askToClose();
    else if (_ad.onClicked)
        _ad.onClicked();
}

// The order matters. The screen, input and time scale are restored first, so the callback finds
// the game running. onClosed is taken out and _ad cleared before the call, so a callback that
// shows another advertisement does not have its new request wiped. The queue is pumped last, after
// the owner has reacted.
void StandInAdView::closeFullScreen() {
    if (!fullScreenShowing()) return;
    _full->setActive(false);
    engine::Input::setCaptured(false);
    resumeGame();
    auto closed = std::exchange(_ad.onClosed, nullptr);
    _ad = {};
    if (closed) closed();
    if (OverlayQueue* q = OverlayQueue::existing()) q->pump();  // the next screen's turn
}

// Unlike closeFullScreen, this drops onClosed without calling it and does not pump the queue. The
// callbacks go first, so nothing done afterwards can reach the departing owner.
void StandInAdView::reset() {
    onFrame = nullptr;
    _bannerClicked = nullptr;
    _ad = {};
    if (fullScreenShowing()) {
        _full->setActive(false);
        engine::Input::setCaptured(false);
    }
    resumeGame();
    if (_banner) _banner->setActive(false);
}

// An empty handler keeps the earlier one, so hiding the banner and showing it again need not pass
// it a second time. Layout runs at once so that bannerPixels() is right before the next frame.
void StandInAdView::setBannerVisible(bool visible, std::function<void()> onClicked) {
    if (onClicked) _bannerClicked = std::move(onClicked);
    if (_banner) _banner->setActive(visible);
    layout();
}

bool StandInAdView::bannerVisible() const {
    return _banner && _banner->activeSelf();
}

// canvasBox() is in canvas units; multiplied by the scale, a height of 150 at 1.5 becomes 225
// pixels.
engine::Rect StandInAdView::bannerPixels() const {
    if (!bannerVisible()) return {};
    auto* canvas = _canvas->getComponent<engine::Canvas>();
    const auto box = _banner->getComponent<engine::RectTransform>()->canvasBox();
    const float k = canvas->scaleFactor();
    return {box.min.x * k, box.min.y * k, box.size().x * k, box.size().y * k};
}
