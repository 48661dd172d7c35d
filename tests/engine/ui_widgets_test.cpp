// Presses on widgets in a headless engine: the topmost target wins, inactive and disabled
// widgets are passed over, canvas groups, click semantics, pressed tint, toggles and input
// fields. Input arrives through an input source, as scripted runs feed it.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget_kit.h"

using namespace engine;

namespace {

class Feed : public InputSource {
public:
    std::deque<std::function<void(InputState&)>> next;
    void feed(InputState& s, std::uint64_t) override {
        if (next.empty()) return;
        next.front()(s);
        next.pop_front();
    }
};

class UiWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 540 x 960 pixels for a 1080 x 1920 canvas: one pixel is two canvas units.
        Screen::set(540, 960, {0, 0, 540, 960});
        auto f = std::make_unique<Feed>();
        feed = f.get();
        engine.addInputSource(std::move(f));
        auto* go = engine.scene().createObject("canvas");
        canvas = go->addComponent<Canvas>();
        canvas->referenceResolution = {1080, 1920};
    }

    /// A button of size w x h centred at canvas point c, under parent (the canvas when null).
    Button* button(const char* name, Vec2 c, Vec2 size, Transform* parent = nullptr) {
        auto* go = engine.scene().createObject(name, parent ? parent : &canvas->transform());
        auto* rt = go->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = c;
        rt->sizeDelta = size;
        go->addComponent<Image>();
        auto* b = go->addComponent<Button>();
        b->onClick.add([this, name] { clicks.push_back(name); });
        return b;
    }
    /// Press in one frame, release in the next, at a canvas point.
    void tap(Vec2 canvasPoint) {
        const Vec2 px = canvasPoint / 2.0f;
        feed->next.push_back([px](InputState& s) { s.pointerPress(px); });
        feed->next.push_back([px](InputState& s) { s.pointerRelease(px); });
        engine.runFrames(3);
    }

    Engine engine;
    Feed* feed = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(UiWidgetsTest, ATapClicksTheButtonUnderIt) {
    button("play", {540, 300}, {300, 120});
    tap({540, 300});
    EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
    tap({100, 100});
    EXPECT_EQ(clicks.size(), 1u);
}

// The widget kit's button: a shadow drawn first and offset down, the face above it; only the
// face takes a press, which is traced with the button's name before the action runs.
TEST_F(UiWidgetsTest, AKitButtonTakesTapsOnItsFaceOnlyAndTracesEachPressBeforeItsAction) {
    const std::string path = ::testing::TempDir() + "kit_button_trace.jsonl";
    ASSERT_TRUE(Trace::open(path));
    std::vector<bool> tracedBeforeAction;
    GameObject* b = ui::button(
        engine.scene(), "play", &canvas->transform(), {{0, 0}, {540, 300}, {300, 120}},
        Color::white(), 40, [&] {
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            tracedBeforeAction.push_back(text.str().find("\"play\"") != std::string::npos);
        });
    ASSERT_EQ(b->transform().childCount(), 2);
    EXPECT_EQ(b->transform().child(0)->gameObject().name, "shadow");
    EXPECT_EQ(b->transform().child(1)->gameObject().name, "face");
    tap({540, 300});
    tap({540, 236});  // under the face's bottom edge (240), on the shadow (230 to 350)
    tap({300, 300});  // beside the button
    EXPECT_TRUE(Trace::close());
    EXPECT_EQ(tracedBeforeAction, (std::vector<bool>{true}));
}

TEST_F(UiWidgetsTest, TheTopmostTargetTakesThePressLaterSiblingsAreOnTop) {
    button("below", {540, 960}, {400, 400});
    button("above", {540, 960}, {200, 200});
    tap({540, 960});
    tap({400, 960});  // only the lower one is there
    EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below"}));
}

TEST_F(UiWidgetsTest, AWidgetThatCatchesPressesBlocksWhatIsBelowEvenWithoutAButton) {
    button("below", {540, 960}, {400, 400});
    auto* cover = engine.scene().createObject("cover", &canvas->transform());
    cover->addComponent<RectTransform>()->stretch();
    auto* img = cover->addComponent<Image>();
    tap({540, 960});
    EXPECT_TRUE(clicks.empty());
    img->raycastTarget = false;  // a popup's fade that no longer catches touches
    tap({540, 960});
    EXPECT_EQ(clicks, (std::vector<std::string>{"below"}));
}

TEST_F(UiWidgetsTest, InactiveAndDisabledWidgetsAreIgnored) {
    button("below", {540, 960}, {400, 400});
    Button* top = button("top", {540, 960}, {400, 400});
    top->gameObject().setActive(false);
    tap({540, 960});
    top->gameObject().setActive(true);
    top->getComponent<Image>()->setEnabled(false);  // not drawn: not hit
    tap({540, 960});
    EXPECT_EQ(clicks, (std::vector<std::string>{"below", "below"}));
}

TEST_F(UiWidgetsTest, ALabelOnAButtonPassesThePressToTheButton) {
    Button* b = button("ok", {540, 960}, {400, 200});
    auto* textGo = engine.scene().createObject("text", &b->transform());
    textGo->addComponent<RectTransform>()->stretch();
    auto* label = textGo->addComponent<Label>();
    label->text = "OK";
    label->raycastTarget = true;  // even when it catches presses, the button above it handles them
    tap({540, 960});
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
}

TEST_F(UiWidgetsTest, CanvasGroups) {
    auto* groupGo = engine.scene().createObject("group", &canvas->transform());
    groupGo->addComponent<RectTransform>()->stretch();
    auto* group = groupGo->addComponent<CanvasGroup>();
    button("below", {540, 960}, {400, 400});
    groupGo->transform().setAsLastSibling();
    button("inGroup", {540, 960}, {400, 400}, &groupGo->transform());
    // Not interactable: the group's button ignores the press, which it still takes (it is on top).
    group->interactable = false;
    tap({540, 960});
    EXPECT_TRUE(clicks.empty());
    // Not blocking: the press goes through to the button below.
    group->blocksRaycasts = false;
    tap({540, 960});
    EXPECT_EQ(clicks, (std::vector<std::string>{"below"}));
    group->interactable = true;
    group->blocksRaycasts = true;
    tap({540, 960});
    EXPECT_EQ(clicks, (std::vector<std::string>{"below", "inGroup"}));
}

TEST_F(UiWidgetsTest, NonInteractableButtonsTakeThePressButDoNotClick) {
    button("below", {540, 960}, {400, 400});
    Button* top = button("top", {540, 960}, {400, 400});
    top->interactable = false;
    tap({540, 960});
    EXPECT_TRUE(clicks.empty());
    engine.frame();
    EXPECT_EQ(top->getComponent<Image>()->tint(), top->disabledColor);
}

TEST_F(UiWidgetsTest, AClickNeedsTheReleaseOverTheButtonThatWasPressedAndThePressReachesTheGame) {
    Button* b = button("b", {540, 960}, {200, 200});
    bool gameSawPress = false;
    feed->next.push_back([](InputState& s) { s.pointerPress({270, 480}); });
    engine.frame();
    gameSawPress = Input::pointerDown();
    EXPECT_TRUE(gameSawPress);  // not consumed by the widget
    engine.frame();
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->getComponent<Image>()->tint(), b->pressedColor);
    feed->next.push_back([](InputState& s) { s.pointerMove({50, 50}); });
    engine.frame();
    EXPECT_EQ(b->getComponent<Image>()->tint(), b->normalColor);  // dragged off: no pressed look
    feed->next.push_back([](InputState& s) { s.pointerRelease({50, 50}); });
    engine.frame();
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(b->isPressed());
}

TEST_F(UiWidgetsTest, PopupHolderScaledToZeroTakesNoPress) {
    auto* holder = engine.scene().createObject("holder", &canvas->transform());
    holder->addComponent<RectTransform>()->sizeDelta = {800, 800};
    button("inPopup", {400, 400}, {200, 200}, &holder->transform());
    holder->transform().setLocalScale(Vec3(0));
    tap({540, 960});
    EXPECT_TRUE(clicks.empty());
    holder->transform().setLocalScale(Vec3(1));
    tap({540, 960});  // the holder's lower-left is at (140, 560): its (400, 400) is the centre
    EXPECT_EQ(clicks, (std::vector<std::string>{"inPopup"}));
}

TEST_F(UiWidgetsTest, ToggleFlipsOnClickAndShowsItsGraphicWhileOn) {
    auto* go = engine.scene().createObject("toggle", &canvas->transform());
    go->addComponent<RectTransform>()->sizeDelta = {200, 100};
    go->addComponent<Image>();
    auto* check = engine.scene().createObject("check", &go->transform());
    check->addComponent<RectTransform>();
    auto* t = go->addComponent<Toggle>();
    t->graphic = check;
    std::vector<bool> seen;
    t->onValueChanged.add([&](bool on) { seen.push_back(on); });
    engine.frame();
    EXPECT_TRUE(t->isOn());
    tap({540, 960});
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(check->activeSelf());
    tap({540, 960});
    EXPECT_TRUE(check->activeSelf());
    t->setIsOn(false, false);  // quietly
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiWidgetsTest, InputFieldFocusTypingBackspaceAndEndEdit) {
    auto* go = engine.scene().createObject("field", &canvas->transform());
    go->addComponent<RectTransform>()->sizeDelta = {600, 100};
    go->addComponent<Image>();
    auto* textGo = engine.scene().createObject("text", &go->transform());
    textGo->addComponent<RectTransform>()->stretch();
    auto* label = textGo->addComponent<Label>();
    auto* field = go->addComponent<InputField>();
    field->textComponent = label;
    std::vector<std::string> ended;
    field->onEndEdit.add([&](const std::string& s) { ended.push_back(s); });

    feed->next.push_back([](InputState& s) { s.typeText("ignored"); });
    engine.frame();
    EXPECT_EQ(field->text, "");
    tap({540, 960});
    EXPECT_TRUE(field->isFocused());
    feed->next.push_back([](InputState& s) { s.typeText("lvl_1"); });
    feed->next.push_back([](InputState& s) { s.typeText("2"); });
    feed->next.push_back([](InputState& s) { s.keyPress(Key::Backspace); });
    feed->next.push_back([](InputState& s) {
        s.keyRelease(Key::Backspace);
        s.keyPress(Key::Return);
    });
    engine.runFrames(4);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text, "lvl_1");
    EXPECT_EQ(ended, (std::vector<std::string>{"lvl_1"}));
    EXPECT_EQ(label->text, "lvl_1");
    // Focus again, then a press elsewhere ends the edit too.
    tap({540, 960});
    EXPECT_TRUE(field->isFocused());
    tap({100, 100});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(UiWidgetsTest, RaycastReportsTheWidgetUnderAPixel) {
    Button* b = button("b", {540, 960}, {200, 200});
    EXPECT_EQ(UiEventSystem::raycast(engine.scene(), {270, 480}), &b->gameObject());
    EXPECT_EQ(UiEventSystem::raycast(engine.scene(), {10, 10}), nullptr);
    EXPECT_EQ(UiEventSystem::handlerAt(engine.scene(), {270, 480}), b);
}

}  // namespace
