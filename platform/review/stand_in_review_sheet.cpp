/*
 * Builds the review screen once, hidden, then shows and hides it by switching its root object; the
 * component itself stays active, so its updates go on while the sheet is down. open stores the
 * callback, clears the rating and captures input; presses and the Escape key then lead to choose
 * or close. close releases the input, runs the callback and gives the overlay queue its turn. The
 * root's active state is the record of whether the sheet is up.
 */
#include "platform/review/stand_in_review_sheet.h"

#include <fmt/format.h>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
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
using ui::node;
using ui::text;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.17f, 0.18f, 0.26f, 1};
constexpr Color kMist{0.72f, 0.75f, 0.80f, 1};
constexpr Color kStore{0.00f, 0.53f, 0.42f, 1};  // the store's own green, not the game's colours
constexpr Color kStar{1, 0.7647f, 0.0039f, 1};
constexpr Color kDim{0.02f, 0.04f, 0.12f, 0.55f};

}  // namespace

void StandInReviewSheet::awake() {
    scene().dontDestroyOnLoad(&gameObject());
    build();
}

void StandInReviewSheet::onDestroy() {
    // A sheet destroyed while up would otherwise leave the game's input captured.
    if (showing() && engine::Engine::hasCurrent()) engine::Input::setCaptured(false);
}

void StandInReviewSheet::build() {
    engine::Scene& s = scene();
    GameObject* canvasObject = &ui::canvas(s, "store review", &transform(), 1001)->gameObject();
    _canvas = canvasObject;

    GameObject* root = s.createObject("review sheet", &canvasObject->transform());
    root->addComponent<engine::RectTransform>()->stretch();
    ui::fill(root, kDim)->raycastTarget = true;
    _root = root;

    GameObject* sheet = node(s, "sheet", &root->transform(), {{0.5f, 0}, {0, 0}, {1080, 760}});
    // With the pivot on the bottom edge, the height added in layout grows upwards and the lower
    // edge stays put.
    sheet->getComponent<engine::RectTransform>()->pivot = {0.5f, 0};
    ui::rounded(sheet, kWhite, 56)->raycastTarget = true;
    _sheet = sheet;
    engine::Transform* t = &sheet->transform();
    ui::rounded(node(s, "handle", t, {{0.5f, 1}, {0, -36}, {120, 12}}), kMist, 6);

    GameObject* appIcon = node(s, "app icon", t, {{0, 1}, {140, -150}, {140, 140}});
    ui::rounded(appIcon, {1, 0.1098f, 0.4902f, 1}, 32);
    ui::circle(node(s, "hole", &appIcon->transform(), {{0.5f, 0.5f}, {0, 0}, {70, 70}}), kInk);
    _heading = text(node(s, "title", t, {{0, 1}, {640, -120}, {720, 70}}), "Rate Velmora", 56, kInk,
                    true, engine::TextAlignment::MiddleLeft);
    text(node(s, "subtitle", t, {{0, 1}, {640, -185}, {720, 60}}), "Tell others what you think", 38,
         kMist, false, engine::TextAlignment::MiddleLeft);

    for (int i = 0; i < 5; ++i) {
        // Stars are spaced from the middle one: i from 0 to 4 gives x -340, -170, 0, 170 and 340.
        GameObject* star =
            node(s, "review star", t, {{0.5f, 1}, {(i - 2) * 170.0f, -360}, {140, 140}});
        // The fill is invisible but takes presses, so the gaps between a star's points count as
        // the star.
        ui::fill(star, {1, 1, 1, 0})->raycastTarget = true;
        // The index starts at 0 and the rating at 1, so i = 3 chooses four stars.
        star->addComponent<engine::Button>()->onClick.add([this, i] { choose(i + 1); });
        _starImages[i] =
            ui::icon(node(s, "icon", &star->transform(), {{0.5f, 0.5f}, {0, 0}, {130, 130}}),
                     engine::Icon::Star, kMist);
    }

    GameObject* later = node(s, "review not now", t, {{0.5f, 0}, {-230, 150}, {360, 130}});
    ui::fill(later, {1, 1, 1, 0})->raycastTarget = true;
    later->addComponent<engine::Button>()->onClick.add([this] { close(false); });
    text(node(s, "caption", &later->transform(), {{0.5f, 0.5f}, {0, 0}, {360, 130}}), "Not now", 50,
         kStore, true);

    GameObject* submit = node(s, "review submit", t, {{0.5f, 0}, {230, 150}, {360, 130}});
    _submitFace = ui::rounded(submit, kMist, 65);
    _submitFace->raycastTarget = true;
    submit->addComponent<engine::Button>()->onClick.add([this] {
        // Submit can be pressed while it is grey; without a star the press does nothing.
        if (_stars > 0) close(true);
    });
    text(node(s, "caption", &submit->transform(), {{0.5f, 0.5f}, {0, 0}, {360, 130}}), "Submit", 50,
         kWhite, true);
    root->setActive(false);
}

// Runs in open, so the sheet is placed before its first update, and in each update while it is up,
// so a turned screen or a new safe area is followed.
void StandInReviewSheet::layout() {
    auto* canvas = _canvas ? _canvas->getComponent<engine::Canvas>() : nullptr;
    auto* r = _sheet ? _sheet->getComponent<engine::RectTransform>() : nullptr;
    if (!canvas || !r) return;
    canvas->matchWidthOrHeight = ui::screenMatch();  // fits a phone held sideways too
    canvas->refresh();
    const float scale = canvas->scaleFactor();
    const engine::Rect safe = engine::Screen::safeArea();
    // The sheet's white runs to the screen's bottom edge; its content sits above the safe inset.
    const float inset = safe.y / scale;
    r->anchoredPosition = {0, 0};
    r->sizeDelta = {canvas->size().x, 760 + inset};
    // Only children anchored to the bottom edge, the two buttons, are moved; those anchored to the
    // top rise with the sheet's height. With safe.y 90 and scale 1.5 the inset is 60, the sheet is
    // 820 high and the buttons sit at 210.
    for (int i = 0; i < r->transform().childCount(); ++i)
        if (auto* child =
                r->transform().child(i)->gameObject().getComponent<engine::RectTransform>())
            if (child->anchorMin.y == 0) child->anchoredPosition.y = 150 + inset;
}

void StandInReviewSheet::update() {
    // Comes before the showing() test because the review service's deliveries need it while the
    // sheet is hidden too.
    if (onFrame) onFrame();
    if (!showing()) return;
    layout();
    if (engine::InputState& input = engine::Input::state(); input.keyDown(engine::Key::Escape)) {
        input.useKey(engine::Key::Escape);  // the sheet's, not the game's back action
        close(false);
    }
}

void StandInReviewSheet::open(std::function<void()> onDone) {
    // Overwrites a stored callback without calling it, so the sheet must be down; launchReviewFlow
    // tests showing() before it queues an opening.
    _done = std::move(onDone);
    // Clears the rating left by the previous opening and greys Submit.
    choose(0);
    if (_root) _root->setActive(true);
    engine::Input::setCaptured(true);
    layout();
}

bool StandInReviewSheet::showing() const {
    return _root && _root->activeSelf();
}

void StandInReviewSheet::choose(int stars) {
    _stars = stars;
    // Three stars colour images 0, 1 and 2; zero greys all five and the Submit face.
    for (int i = 0; i < 5; ++i)
        if (auto* img = _starImages[i].get()) img->setColor(i < stars ? kStar : kMist);
    if (auto* face = _submitFace.get()) face->setColor(stars > 0 ? kStore : kMist);
}

void StandInReviewSheet::close(bool submitted) {
    // A second close stops here, so one opening gives one trace line and one callback.
    if (!showing()) return;
    // Must come before the callback and the pump: the check given to the overlay queue reads
    // showing(), which has to be false by then.
    _root->setActive(false);
    engine::Input::setCaptured(false);
    engine::Trace::emit("review", submitted ? "submitted" : "dismissed");
    engine::Log::info(submitted ? "review (stand-in): review submitted to the store"
                                : "review (stand-in): review sheet dismissed");
    // The member is emptied before the call, so a callback that opens the sheet again does not
    // lose the new callback it stores.
    if (auto done = std::exchange(_done, nullptr)) done();
    if (OverlayQueue* q = OverlayQueue::existing()) q->pump();  // the next screen's turn
}
