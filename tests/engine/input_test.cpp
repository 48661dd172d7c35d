// Scripted input: the timeline format drives the pointer and keys frame by frame.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scripted_input.h"

using namespace engine;

TEST(ScriptedInputTest, PointerAndKeysFollowTheTimeline) {
    Engine engine;
    LogCapture log;
    auto script = ScriptedInput::parse(
        "# a drag and the back key\n"
        "2 drag 100 100 200 100 2\n"
        "3 key Escape\n"
        "x nonsense\n"
        "4 wiggle 1 2\n");
    EXPECT_TRUE(log.contains("line 4")) << "bad lines are named";
    EXPECT_TRUE(log.contains("line 5"));
    engine.addInputSource(std::make_unique<ScriptedInput>(std::move(script)));
    struct Frame {
        bool down, held, up;
        float x;
        bool escDown, escUp;
    };
    const Frame expected[] = {
        {false, false, false, 0, false, false},  {true, true, false, 100, false, false},
        {false, true, false, 150, true, false},  {false, true, false, 200, false, true},
        {false, false, true, 200, false, false}, {false, false, false, 200, false, false}};
    for (const Frame& f : expected) {
        engine.frame();
        const InputState& in = engine.input();
        SCOPED_TRACE(Time::frameCount());
        EXPECT_EQ(in.pointerDown(), f.down);
        EXPECT_EQ(in.pointerHeld(), f.held);
        EXPECT_EQ(in.pointerUp(), f.up);
        EXPECT_FLOAT_EQ(in.pointerPosition().x, f.x);
        EXPECT_EQ(in.keyDown(Key::Escape), f.escDown);
        EXPECT_EQ(in.keyUp(Key::Escape), f.escUp);
    }
}

TEST(InputCaptureTest, GameCodeReadsNothingWhileAnOverlayHoldsTheScreen) {
    Engine engine;
    auto script = ScriptedInput::parse("1 down 10 10\n1 key Escape\n1 text hi\n3 up 10 10\n");
    engine.addInputSource(std::make_unique<ScriptedInput>(std::move(script)));
    engine.frame();
    ASSERT_TRUE(engine.input().pointerDown());
    Input::setCaptured(true);
    EXPECT_FALSE(Input::pointerDown());
    EXPECT_FALSE(Input::pointerHeld());
    EXPECT_FALSE(Input::keyDown(Key::Escape));
    EXPECT_TRUE(Input::typedText().empty());
    EXPECT_TRUE(Input::state().pointerDown()) << "the interface's event system still sees it";
    Input::setCaptured(false);
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::keyDown(Key::Escape));
    Engine next;
    EXPECT_FALSE(Input::captured()) << "a new engine starts uncaptured";
}
