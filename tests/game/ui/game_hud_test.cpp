// The game's heads-up interface as built for the scene: every reference wired, and every button
// inside the safe area and reachable by a tap on phones of different shapes.
#include "scenes/game_hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/game_fixture.h"
#include "game/motion/popup_controller.h"
#include "game/services/fake_services.h"
#include "game/themes/nimb_canvas_scaler.h"
#include "game/themes/settings_menu.h"
#include "game/ui/coin_master.h"
#include "game/ui/interface_controller.h"
#include "game/ui/toast.h"
#include "platform/ads/stand_in_ad_service.h"
#include "platform/ads/stand_in_ad_view.h"
#include "scenes/game_hud_parts.h"

namespace {

// Sizes are in pixels, and safe is x, y, width, height with y measured up from the bottom edge.
// This type is separate from engine::Screen, which receives its values in SetUp.
struct Screen {
    int w, h;
    engine::Rect safe;
};

// Every TEST_P on this fixture runs once for each Screen in the Phones list at the end, with a
// newly built interface each time.
class GameHudTest : public ::testing::TestWithParam<Screen> {
protected:
    testutil::EngineContext ctx;
    FakeServices services;
    gametest::DormantGame game{ctx.scene()};

    void SetUp() override {
        const Screen& s = GetParam();
        // The screen must have its size before the interface is built, and a frame must follow the
        // build, because the tests read finished layout boxes straight away.
        engine::Screen::set(s.w, s.h, s.safe);
        // Points the device id at the test's temporary folder, so a run does not use the file of a
        // real installation.
        engine::Application::setDeviceIdPath(
            (std::filesystem::path(::testing::TempDir()) / "velmora-hud-test-device-id").string());
        scenes::buildGameHud(ctx.scene());
        ctx.frame();
    }

    engine::Canvas* canvas() { return ctx.scene().findObjectOfType<engine::Canvas>(); }
    /// The buttons of the heads-up display (the popups are hidden).
    std::vector<engine::Button*> buttons() {
        return Velmora_NimbCanvasScaler::instance->gameObject()
            .getComponentsInChildren<engine::Button>();
    }

    // Checks two things: the button's box lies within area, with half a unit of slack for
    // rounding, and a tap at its centre reaches this very button. Area is in canvas units like the
    // box, while the hit test wants pixels, hence the conversion.
    void expectTappable(engine::Button* b, const engine::RectTransform::Box& area) {
        const auto box = b->getComponent<engine::RectTransform>()->canvasBox();
        // Failures are reported under the parent's name, and under the button's own name only when
        // it has no parent.
        const std::string name =
            b->transform().parent() ? b->transform().parent()->gameObject().name : b->name();
        EXPECT_GE(box.min.x, area.min.x - 0.5f) << name;
        EXPECT_GE(box.min.y, area.min.y - 0.5f) << name;
        EXPECT_LE(box.max.x, area.max.x + 0.5f) << name;
        EXPECT_LE(box.max.y, area.max.y + 0.5f) << name;
        const engine::Vec2 pixel = canvas()->canvasToScreenPoint(box.center());
        // Only the centre is probed, so something that overlaps just an edge of the button goes
        // unnoticed here.
        EXPECT_EQ(engine::UiEventSystem::handlerAt(ctx.scene(), pixel), b) << name << " is covered";
    }
    // The scaler's own rectangle stands for the safe area. It is in canvas units, so it compares
    // directly with canvasBox results without converting GetParam().safe.
    engine::RectTransform::Box safeBox() {
        return Velmora_NimbCanvasScaler::instance->getComponent<engine::RectTransform>()
            ->canvasBox();
    }
};

TEST_P(GameHudTest, EveryReferenceIsWired) {
    auto* ui = Velmora_InterfaceController::Instance.get();
    ASSERT_NE(ui, nullptr);
    // The list holds the addresses of the references, so a failed entry does not end the loop and
    // one run reports every missing one.
    for (const auto* o :
         {&ui->settingsButton, &ui->MoreGame, &ui->noAdButton, &ui->shopButton, &ui->skipButton,
          &ui->bonusWinText, &ui->bonusLostText, &ui->bonusWinButton, &ui->bonusLostButton,
          &ui->SettingPanel, &ui->ShopPanel, &ui->gameOverPopup, &ui->gameWinPopup,
          &ui->bonusWinPopup, &ui->noThanksText, &ui->Countdawon, &ui->CountButton})
        EXPECT_TRUE(*o);
    EXPECT_TRUE(ui->swipeImage && ui->swipeText && ui->bonusImage && ui->timerImg && ui->timerText);
    // An ASSERT, because the next check goes through this pointer.
    ASSERT_NE(game->timeText, nullptr);
    EXPECT_NE(game->timeText->transform().parent(), nullptr)
        << "its parent is the countdown's display group";
    auto* coins = Velmora_CoinMaster::Instance.get();
    EXPECT_TRUE(coins->bonusCoinText && coins->totalBonusCoinText && coins->shopCoinText);
    EXPECT_TRUE(Velmora_PopupController::instance->fade &&
                Velmora_PopupController::instance->holder);
    auto* menu = Velmora_SettingsMenu::Instance.get();
    EXPECT_TRUE(menu->id && menu->hapticOn && menu->hapticOff && menu->vibrationLine);
    // Searching backwards from position 0 can only match at the very start, so this means the text
    // begins with "V ".
    EXPECT_EQ(menu->id->text.rfind("V ", 0), 0u);
}

TEST_P(GameHudTest, MenuButtonsLieInTheSafeAreaAndTakeTheirTaps) {
    for (engine::Button* b : buttons()) expectTappable(b, safeBox());
    // The loop above would pass on an empty list, so the number of buttons is checked as well.
    EXPECT_GE(buttons().size(), 4u)
        << "settings, shop, more games and skip (no-ads is not on sale)";
}

TEST_P(GameHudTest, MenuButtonsLeaveTheScreenWhenPlayStarts) {
    auto* ui = Velmora_InterfaceController::Instance.get();
    ui->hideButtons();
    ctx.simulate(0.5);
    const float right = canvas()->size().x;
    // The left edge must be past the right edge of the canvas, so a button that is only partly out
    // still fails.
    for (const auto& b : {ui->settingsButton, ui->noAdButton, ui->shopButton, ui->MoreGame})
        EXPECT_GT(b->getComponent<engine::RectTransform>()->canvasBox().min.x, right) << b->name;
}

TEST_P(GameHudTest, PopupButtonsAreReachableOnEveryScreen) {
    auto* ui = Velmora_InterfaceController::Instance.get();
    // Popup buttons are held to the whole canvas, not to the safe area used for the menu buttons.
    const engine::RectTransform::Box screen{{0, 0}, canvas()->size()};
    struct Case {
        engine::Ref<engine::GameObject> popup;
        bool bonusLost;  // the bonus popup's retry group instead of its next button
    };
    // The bonus popup appears twice because it has two groups of buttons, of which one is active
    // at a time.
    for (const Case& c : {Case{ui->gameWinPopup, false}, Case{ui->gameOverPopup, false},
                          Case{ui->bonusWinPopup, false}, Case{ui->bonusWinPopup, true},
                          Case{ui->ShopPanel, false}, Case{ui->SettingPanel, false}}) {
        SCOPED_TRACE(c.popup->name + (c.bonusLost ? " (lost)" : ""));
        // Set on every pass, also for the other popups, so no case inherits the group chosen by
        // the one before.
        ui->bonusWinButton->setActive(!c.bonusLost);
        ui->bonusLostButton->setActive(c.bonusLost);
        c.popup->setActive(true);
        ctx.simulate(0.2);  // end popups scale in
        // Without this count a popup that has no active button would pass unchecked.
        int reachable = 0;
        for (engine::Button* b : c.popup->getComponentsInChildren<engine::Button>()) {
            expectTappable(b, screen);
            ++reachable;
        }
        EXPECT_GE(reachable, 1);
        // Closed before the next case, since a popup left open could cover the next one's buttons
        // and fail their tap check.
        c.popup->setActive(false);
    }
}

// The result cards in each of their states (game over counting down, and once the time is up;
// the bonus result won and lost) are filled evenly: no band of the card, top, bottom or between
// its contents, is left empty over a fifth of its height.
TEST_P(GameHudTest, TheResultCardsLookComposedInEachState) {
    auto* ui = Velmora_InterfaceController::Instance.get();
    struct Case {
        const char* name;
        engine::GameObject* popup;
        std::function<void()> state;
    };
    // Each state sets all of its switches, on and off, because two cases share one popup and the
    // second would otherwise start from what the first left.
    const Case cases[] = {
        {"game over, counting down", ui->gameOverPopup.get(),
         [ui] {
             ui->Countdawon->setActive(true);
             ui->CountButton->setActive(true);
             ui->noThanksText->setActive(false);
         }},
        {"game over, no thanks", ui->gameOverPopup.get(),
         [ui] {
             ui->Countdawon->setActive(false);
             ui->CountButton->setActive(false);
             ui->noThanksText->setActive(true);
         }},
        {"bonus won", ui->bonusWinPopup.get(),
         [ui] {
             ui->bonusWinText->setActive(true);
             ui->bonusLostText->setActive(false);
             ui->bonusWinButton->setActive(true);
             ui->bonusLostButton->setActive(false);
         }},
        {"bonus lost", ui->bonusWinPopup.get(),
         [ui] {
             ui->bonusWinText->setActive(false);
             ui->bonusLostText->setActive(true);
             ui->bonusWinButton->setActive(false);
             ui->bonusLostButton->setActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.popup->setActive(true);
        // Applied after the popup is activated, so the state has the last word over whatever
        // opening it switches on.
        c.state();
        ctx.frame();
        const engine::Transform* cardObject = c.popup->transform().find("holder/card");
        ASSERT_TRUE(cardObject);
        // Card and contents are measured after the same frame and compared as a fraction of the
        // card's height, so an even scaling of the whole card does not change the verdict.
        const auto card =
            cardObject->gameObject().getComponent<engine::RectTransform>()->canvasBox();
        std::vector<std::pair<float, float>> spans;  // the vertical extent of what shows
        auto add = [&](const engine::Component* comp) {
            // The card's own image spans its full height and would close every gap, so it is left
            // out.
            if (&comp->gameObject() == &cardObject->gameObject()) return;
            const auto box = comp->getComponent<engine::RectTransform>()->canvasBox();
            spans.emplace_back(box.min.y, box.max.y);
        };
        // Only images and labels are collected, because a plain container would count as filled
        // even where it shows nothing.
        for (const auto* img : cardObject->gameObject().getComponentsInChildren<engine::Image>())
            add(img);
        for (const auto* label : cardObject->gameObject().getComponentsInChildren<engine::Label>())
            add(label);
        // Sorted by lower edge, the spans can be swept once from bottom to top. On a card from 0
        // to 100 with spans 10-30, 20-60 and 75-95 the gaps are 10, none, 15 and 5 at the top, so
        // widest is 15 and the card passes the limit of 20.
        std::sort(spans.begin(), spans.end());
        float reached = card.min.y, widest = 0;
        for (const auto& [low, high] : spans) {
            widest = std::max(widest, low - reached);
            // Takes the larger value because a tall span may enclose a later one: after 10-80, the
            // span 20-30 must leave reached at 80.
            reached = std::max(reached, high);
        }
        // The loop only measures the gaps below each span, so the band above the highest one is
        // added here. With no spans at all it is the whole card, which fails.
        widest = std::max(widest, card.max.y - reached);
        EXPECT_LE(widest, 0.2f * card.size().y)
            << "an empty band of " << widest << " on a card of " << card.size().y;
        c.popup->setActive(false);
    }
}

// The shop's tall card keeps clear of the level badges and of the banner, on every screen.
TEST_P(GameHudTest, TheShopCardLeavesTheLevelBadgesAndTheBannerUncovered) {
    auto* ui = Velmora_InterfaceController::Instance.get();
    ui->ShopPanel->setActive(true);
    ctx.frame();
    const auto card = ui->ShopPanel->transform()
                          .find("card")
                          ->gameObject()
                          .getComponent<engine::RectTransform>()
                          ->canvasBox();
    const auto badges =
        ctx.scene().find("progress bar")->getComponent<engine::RectTransform>()->canvasBox();
    // Larger y is higher up, so the card's top edge is compared with the lower edge of the badges.
    // No banner is loaded in this test: its height is added to the bottom of the safe area
    // instead.
    EXPECT_LE(card.max.y, badges.min.y) << "over the level badges";
    EXPECT_GE(card.min.y, safeBox().min.y + StandInAdView::BannerHeight) << "over the banner";
    ui->ShopPanel->setActive(false);
}

TEST_P(GameHudTest, TheBannerCoversNoButton) {
    AdService::install(nullptr);  // the stand-in SDK, which draws its banner
    auto& sdk = static_cast<StandInAdService&>(AdService::current());
    sdk.init("key");
    sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
    ctx.simulate(1);
    // The rectangle read next is only useful once the banner shows, so the test stops here if it
    // does not.
    ASSERT_TRUE(sdk.view()->bannerVisible());
    const engine::Rect banner = sdk.view()->bannerPixels();
    auto* ui = Velmora_InterfaceController::Instance.get();
    const engine::RectTransform::Box screen{{0, 0}, canvas()->size()};
    auto clear = [&](engine::Button* b) {
        const auto box = b->getComponent<engine::RectTransform>()->canvasBox();
        // The banner's rectangle is in pixels and the button's box in canvas units, so the lower
        // corner is converted before the two are compared.
        const float bottom = canvas()->canvasToScreenPoint(box.min).y;
        EXPECT_GE(bottom, banner.y + banner.height - 0.5f)
            << b->transform().parent()->gameObject().name;
        // Repeats the tap check with the banner up, so a banner that takes the tap at a button's
        // centre fails here too.
        expectTappable(b, screen);
    };
    for (engine::Button* b : buttons()) clear(b);
    for (const auto& popup : {ui->gameWinPopup, ui->gameOverPopup, ui->bonusWinPopup, ui->ShopPanel,
                              ui->SettingPanel}) {
        SCOPED_TRACE(popup->name);
        popup->setActive(true);
        ctx.simulate(0.2);  // end popups scale in
        for (engine::Button* b : popup->getComponentsInChildren<engine::Button>()) clear(b);
        popup->setActive(false);
    }
}

TEST_P(GameHudTest, TheToastFadesAboveTheBannerInsideTheSafeAreaAndTakesNoTap) {
    AdService::install(nullptr);  // the stand-in SDK, which draws its banner
    auto& sdk = static_cast<StandInAdService&>(AdService::current());
    sdk.init("key");
    sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
    ctx.simulate(1);
    ASSERT_TRUE(sdk.view()->bannerVisible());
    const engine::Rect banner = sdk.view()->bannerPixels();
    Velmora_Toast* toast = Velmora_Toast::Instance;
    ASSERT_NE(toast, nullptr);
    // From here to the reset at the end the checks are EXPECTs. A failing ASSERT would leave the
    // test early with the global time scale still at 0, and later tests would run with time
    // stopped.
    engine::Time::setTimeScale(0);  // it plays while the game is paused too
    Velmora_Toast::show("No video available right now");
    ctx.frame();
    EXPECT_LT(toast->pill->alpha, 0.5f) << "it fades in";
    ctx.simulate(0.5);
    EXPECT_FLOAT_EQ(toast->pill->alpha, 1);

    const auto box = toast->pill->getComponent<engine::RectTransform>()->canvasBox();
    const engine::Vec2 low = canvas()->canvasToScreenPoint(box.min);
    const engine::Vec2 high = canvas()->canvasToScreenPoint(box.max);
    const engine::Rect safe = GetParam().safe;
    EXPECT_GE(low.y, banner.y + banner.height + 10) << "above the banner";
    EXPECT_GE(low.x, safe.x);
    EXPECT_LE(high.x, safe.x + safe.width);
    // The top of the pill must stay in the lowest 35% of the safe area: below 672 pixels on the
    // 1080 x 1920 screen.
    EXPECT_LT(high.y, safe.y + safe.height * 0.35f) << "near the bottom";
    auto* text = toast->label.get();
    EXPECT_LE(text->preferredWidth(), box.size().x) << "the pill holds its text";
    Velmora_Toast::show("A message far too long for one line of the pill at its own size");
    ctx.frame();
    EXPECT_LE(text->preferredWidth(),
              toast->pill->getComponent<engine::RectTransform>()->sizeDelta.x)
        << "a long text is set smaller";
    // A new fade-in would show as a low alpha after one frame, as it did for the first message.
    // Staying at 1 proves that only the text was exchanged.
    Velmora_Toast::show("No video available right now");  // replaces it, no new fade-in
    ctx.frame();
    EXPECT_FLOAT_EQ(toast->pill->alpha, 1);
    // Probes the middle of the pill. Finding no handler is fine, and so is one outside the toast.
    auto* under = engine::UiEventSystem::handlerAt(ctx.scene(), (low + high) * 0.5f);
    EXPECT_TRUE(!under || !under->transform().isChildOf(&toast->transform()))
        << "a tap goes through to what is below";

    // The hold is counted from the last message shown, so after this wait the fade has begun, and
    // half a second more has to finish it.
    ctx.simulate(Velmora_Toast::HoldSeconds);
    EXPECT_LT(toast->pill->alpha, 1) << "it fades out";
    ctx.simulate(0.5);
    EXPECT_FALSE(toast->showing());
    EXPECT_FALSE(toast->pill->gameObject().activeSelf());
    engine::Time::setTimeScale(1);
}

// The settings card takes more switches in more rows: from three to six, every face and caption
// stays between the title and the rate button, inside the card, and clear of every other.
TEST(SettingsSwitchGrid, FromThreeToSixSwitchesNothingOverlapsOrLeavesTheCard) {
    using namespace scenes::hud;
    struct Box {
        float x0, y0, x1, y1;
        // The comparisons are strict, so boxes that only share an edge do not overlap.
        bool overlaps(const Box& o) const {
            return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
    };
    const float face = 130 * SwitchScale;  // half the 260-unit face
    for (int count = 3; count <= 6; ++count) {
        SCOPED_TRACE(count);
        std::vector<Box> boxes;
        for (const engine::Vec2 at :
             switchGrid(count, SwitchGridCentreY, SwitchPitchX, SwitchPitchY)) {
            boxes.push_back({at.x - face, at.y - face, at.x + face, at.y + face});
            // The gap runs from the lower edge of the face to the centre of the caption, not to
            // its top, so a taller caption grows towards the face as well as away from it.
            const float cy = at.y - face - SwitchCaptionGap;
            boxes.push_back({at.x - SwitchCaptionSize.x / 2, cy - SwitchCaptionSize.y / 2,
                             at.x + SwitchCaptionSize.x / 2, cy + SwitchCaptionSize.y / 2});
        }
        // Faces and captions share one list, so a caption is also checked against its own face.
        // Starting j at i + 1 visits each pair once: six switches give 12 boxes and 66 pairs.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_LE(boxes[i].y1, SettingsTitleBottom) << "box " << i << " reaches the title";
            EXPECT_GE(boxes[i].y0, SettingsRateTop) << "box " << i << " reaches the rate button";
            // x is measured from the middle of the card, which reaches 410 to either side. With a
            // margin of 10 the boxes must stay between -400 and 400.
            EXPECT_GE(boxes[i].x0, -410 + 10) << "box " << i << " leaves the card";
            EXPECT_LE(boxes[i].x1, 410 - 10) << "box " << i << " leaves the card";
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << "boxes " << i << " and " << j;
        }
    }
}

// A shape added here runs through every GameHudTest case. In {0, 48, 720, 1480} the safe area
// begins 48 pixels up and ends at 1528, leaving 72 of the 1600 above it. The last shape loses 100
// pixels on each side instead.
INSTANTIATE_TEST_SUITE_P(
    Phones, GameHudTest,
    ::testing::Values(Screen{1080, 1920, {0, 0, 1080, 1920}},
                      Screen{1080, 2340, {0, 100, 1080, 2140}},
                      Screen{720, 1600, {0, 48, 720, 1480}}, Screen{1536, 2048, {0, 0, 1536, 2048}},
                      // Phones held sideways (915 x 412 at 2x, one with a notch).
                      Screen{1830, 824, {0, 0, 1830, 824}},
                      Screen{2340, 1080, {100, 0, 2140, 1080}}));

}  // namespace
