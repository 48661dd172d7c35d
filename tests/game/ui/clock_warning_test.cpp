// The bonus clock warns in its last seconds: red and pulsing while it shows 4 or fewer whole
// seconds, as it was before and after.
#include "game/ui/clock_warning.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/label.h"
#include "tests/engine/engine_context.h"

namespace {

TEST(ClockWarningTest, TheLastSecondsShowRedAndPulseAndTheClockComesBackAfter) {
    testutil::EngineContext ctx;
    engine::GameObject* clock = ctx.scene().createObject("clock");
    auto* label =
        ctx.scene().createObject("time", &clock->transform())->addComponent<engine::Label>();
    // The label gets its own colour before the component exists, so the cases can tell "back to
    // ink" from "merely no longer red".
    const engine::Color ink{0.1f, 0.1f, 0.2f, 1};
    label->setColor(ink);
    label->text = "30<size=40>.00</size>";
    auto* warning = clock->addComponent<Velmora_ClockWarning>();
    warning->time = label;
    ctx.frame();
    // The rows cross the limit: 5.01 still shows 5 and stays calm, 4.99 shows 4 and warns. The
    // last row returns to 30 after a warning on the same component, which tests that colour and
    // scale are put back.
    const struct {
        const char* text;
        bool warns;
    } cases[] = {{"30<size=40>.00</size>", false}, {"5<size=40>.01</size>", false},
                 {"4<size=40>.99</size>", true},   {"2<size=40>.40</size>", true},
                 {"0<size=40>.00</size>", true},   {"30<size=40>.00</size>", false}};
    for (const auto& c : cases) {
        label->text = c.text;
        ctx.frame();
        EXPECT_EQ(warning->warningOn(), c.warns) << c.text;
        EXPECT_EQ(label->color() == warning->warning, c.warns) << c.text;
        EXPECT_EQ(label->color() == ink, !c.warns) << c.text;
        if (!c.warns) {
            EXPECT_FLOAT_EQ(clock->transform().localScale().x, 1) << c.text;
        }
    }
    // Only one frame separates the two readings, so the size has to follow the fraction in the
    // text.
    label->text = "3<size=40>.95</size>";
    ctx.frame();
    EXPECT_GT(clock->transform().localScale().x, 1.08f) << "a pulse at the top of the second";
    label->text = "3<size=40>.05</size>";
    ctx.frame();
    EXPECT_LT(clock->transform().localScale().x, 1.01f) << "and small at its end";
    // The number ends at the first non-digit, and -1 keeps unreadable text apart from a real 0.
    EXPECT_EQ(Velmora_ClockWarning::shownSeconds("12<size=40>.5"), 12);
    EXPECT_EQ(Velmora_ClockWarning::shownSeconds("x"), -1);
}

}  // namespace
