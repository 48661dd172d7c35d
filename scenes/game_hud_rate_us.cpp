// The rate-us popup, content of the shared popup: five stars and a submit button, then for a
// low rating the tell-us follow-up with a text field and a send button. Laid out as the other
// cards, in canvas units of the 1080 x 1920 reference.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widget_kit.h"
#include "game/services/rate_us.h"
#include "game/services/star_selector.h"
#include "scenes/game_hud_parts.h"
#include "scenes/interface_style.h"
#include "scenes/logo.h"

namespace scenes::hud {
namespace {

namespace c = colors;
namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;
using ui::Place;

// Fills the top of either face. The badge hangs from the middle of the card's top edge, half above
// it: on the 820-high card its lower end lies at 410 - 115 = 295 above the centre, just clear of
// the title, whose box ends at 220 + 60 = 280.
GameObject* heading(engine::Scene& s, engine::Transform* t, const char* text, const char* sub) {
    // The splash's logo on a white disc, so the card reads as the game's own.
    GameObject* badge = ui::node(s, "badge", t, {{0.5f, 1}, {0, 0}, {230, 230}});
    ui::circle(badge, c::white);
    buildLogo(s, &badge->transform(), {0, 0}, 230);
    ui::text(ui::node(s, "title", t, {{0.5f, 0.5f}, {0, 220}, {800, 120}}), text, 84, c::pink);
    ui::text(ui::node(s, "subtitle", t, {{0.5f, 0.5f}, {0, 130}, {760, 80}}), sub, 46, c::mist,
             false);
    return badge;
}

}  // namespace

void buildRateUsPopup(engine::Scene& s, engine::Transform* canvas, const Systems&) {
    auto* rate = s.createObject("rate us")->addComponent<Velmora_RateUs>();
    // The button handlers below run long after this function has returned, so they capture this
    // reference and test it before each call.
    engine::Ref<Velmora_RateUs> flow = rate;

    GameObject* content = ui::stretched(s, "rate us popup", canvas);
    GameObject* box = card(s, &content->transform(), 860, 820);
    engine::Transform* t = &box->transform();

    // Both faces stretch over the same card and would overlap if shown together, so one of them
    // has to be inactive.
    GameObject* starsFace = ui::stretched(s, "stars face", t);
    engine::Transform* st = &starsFace->transform();
    heading(s, st, "ENJOYING IT?", "Tap a star to rate Velmora");
    auto* selector = starsFace->addComponent<Velmora_StarSelector>();
    // Both states use the same icon and differ only in colour. Set them before the loop, which
    // reads the empty colour for the first look of the stars.
    selector->full = {engine::Icon::Star, c::yellow};
    selector->empty = {engine::Icon::Star, {0.85f, 0.87f, 0.90f, 1}};
    engine::Ref<Velmora_StarSelector> stars = selector;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "star " + std::to_string(i + 1);
        // Centres run -300, -150, 0, 150, 300; at 140 wide the stars leave gaps of 10 and stay
        // within the card's half width of 430.
        GameObject* star =
            ui::node(s, name, st, {{0.5f, 0.5f}, {(i - 2) * 150.0f, -20}, {140, 140}});
        // A fully transparent fill takes the taps, so the whole 140 square responds and not just
        // the drawn star.
        ui::fill(star, {1, 1, 1, 0})->raycastTarget = true;
        ui::onPress(star->addComponent<engine::Button>(), name, tapped([stars, i] {
                        if (stars) stars->clicked(i + 1);
                    }));
        auto* img =
            ui::icon(ui::node(s, "icon", &star->transform(), {{0.5f, 0.5f}, {0, 0}, {130, 130}}),
                     engine::Icon::Star, selector->empty.color);
        // Pushed left to right: the image at index i belongs to the button that reports i + 1.
        selector->stars.push_back(img);
    }
    GameObject* submit = pillButton(s, "rate submit", st, {0, -250}, c::yellow, "SUBMIT",
                                    engine::Icon::None, [flow] {
                                        if (flow) flow->onRateClicked();
                                    });
    closeButton(s, st, "rate close", [flow] {
        if (flow) flow->closedFromButton();
    });

    GameObject* tellUs = ui::stretched(s, "tell us face", t);
    engine::Transform* tt = &tellUs->transform();
    heading(s, tt, "TELL US MORE", "How can we make it better?");
    auto* field = textField(s, "tell us field", tt, {{0.5f, 0.5f}, {0, -30}, {720, 130}},
                            "Your ideas", 46, 120);
    pillButton(s, "tell us send", tt, {0, -250}, c::pink, "SEND", engine::Icon::Arrow, [flow] {
        if (flow) flow->sendMail();
    });
    // Shares its name with the other face's close button but ends the flow through a different
    // call.
    closeButton(s, tt, "rate close", [flow] {
        if (flow) flow->closeRateUs();
    });
    tellUs->setActive(false);

    rate->velmoraStars = selector;
    rate->rateUsPopup = content;
    rate->input = field;
    rate->starsFace = starsFace;
    rate->tellUsFace = tellUs;
    rate->submit = submit->getComponentInChildren<engine::Button>(true);
    // Hides the whole popup; the stars face stays active itself, so it is the one seen when the
    // content is first switched on.
    content->setActive(false);
}

}  // namespace scenes::hud
