// Scripted input: the timeline format drives the pointer and keys frame by frame.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scripted_input.h"

using namespace engine;

TEST(ScriptedInputTest, PointerAndKeysFollowTheTimeline) {
    Engine engine;
    LogCapture log;
    // Lines are counted from 1 with the comment included, which makes the two bad ones 4 and 5.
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
    // One row for each frame from 1 on. The drag presses at 100 in frame 2, moves to 150 and 200
    // over its two frames, and releases in frame 5, one after it arrives. Escape goes down in
    // frame 3 and up by itself in frame 4.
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

// Lines that would wrap, exhaust memory or take quadratic time: refused or played lazily.
TEST(ScriptedInputTest, HostileScriptsAreRefusedOrPlayedWithoutExpandingThem) {
    LogCapture log;
    const auto script = ScriptedInput::parse(
        "-5 down 1 2\n"
        "+3 down 1 2\n"
        "7 drag 0 0 1000 0 100000000\n"
        "4 drag 0 0 1 1 -3\n"
        "2 key Escape\n");
    EXPECT_TRUE(log.contains("line 1: '-5' is not a frame number"));
    EXPECT_TRUE(log.contains("line 2: '+3' is not a frame number"));
    EXPECT_TRUE(log.contains("line 4"));
    ASSERT_EQ(script.steps().size(), 3u) << "the long drag is one step, not a hundred million";
    EXPECT_EQ(script.steps()[0].frame, 2u) << "sorted by frame";
    EXPECT_EQ(script.steps()[2].kind, ScriptedInput::Step::Drag);

    ScriptedInput drag = ScriptedInput::parse("7 drag 0 0 1000 0 100000000\n");
    InputState state;
    drag.feed(state, 7);
    EXPECT_TRUE(state.pointerHeld());
    // The frames in between are skipped: the position follows from the frame number, so 50 of 100
    // million frames give 500 of 1000.
    drag.feed(state, 7 + 50000000);
    EXPECT_FLOAT_EQ(state.pointerPosition().x, 500) << "halfway through, halfway along";
    // The drag reaches its end at 7 + 100000000 and releases one frame later.
    drag.feed(state, 7 + 100000001);
    EXPECT_FALSE(state.pointerHeld());
    EXPECT_FLOAT_EQ(state.pointerPosition().x, 1000);
}

TEST(ScriptedInputTest, ManyLinesOutOfOrderPlayInFrameOrder) {
    std::string text;
    constexpr int lines = 200000;
    // Frames are written from the last to the first, the worst order for a parser that inserts
    // each step in its place.
    for (int i = lines; i > 0; --i)
        text += std::to_string(i) + " move " + std::to_string(i) + " 0\n";
    const auto script = ScriptedInput::parse(text);
    ASSERT_EQ(script.steps().size(), std::size_t(lines));
    // ASSERT stops at the first wrong step; EXPECT could print up to 200000 failures.
    for (std::size_t i = 0; i < script.steps().size(); ++i)
        ASSERT_EQ(script.steps()[i].frame, i + 1);
}

TEST(ScriptedInputTest, AFolderOrAMissingPathIsNoScript) {
    LogCapture log;
    // A folder does exist, so a check for existence alone would let it through.
    EXPECT_FALSE(ScriptedInput::load(VELMORA_SOURCE_DIR "/assets"));
    EXPECT_TRUE(log.contains("is not a file"));
    EXPECT_FALSE(ScriptedInput::load(VELMORA_SOURCE_DIR "/no-such-script.txt"));
}

TEST(InputCaptureTest, GameCodeReadsNothingWhileAnOverlayHoldsTheScreen) {
    Engine engine;
    // Frame 1 brings a press, a key and text together, so each captured read below has something
    // to hide. The release waits for frame 3, which is not reached.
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
    // Capturing hides the input without erasing it: the same frame's press and key can be read
    // again once it ends.
    Input::setCaptured(false);
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::keyDown(Key::Escape));
    Engine next;
    EXPECT_FALSE(Input::captured()) << "a new engine starts uncaptured";
}

// The state is driven by hand here. beginFrame() ends the previous frame's down and up edges,
// while a used key stays hidden across frames until its release has passed.
TEST(InputUseKeyTest, AUsedPressIsHiddenUntilItsReleaseAndTheNextPressIsSeen) {
    InputState s;
    s.beginFrame();
    s.keyPress(Key::Escape);
    ASSERT_TRUE(s.keyDown(Key::Escape));
    s.useKey(Key::Escape);
    EXPECT_FALSE(s.keyDown(Key::Escape));
    EXPECT_FALSE(s.keyHeld(Key::Escape));
    s.beginFrame();
    EXPECT_FALSE(s.keyHeld(Key::Escape)) << "still held, still used";
    s.beginFrame();
    s.keyRelease(Key::Escape);
    EXPECT_FALSE(s.keyUp(Key::Escape)) << "its release is used too";
    s.beginFrame();
    s.keyPress(Key::Escape);
    EXPECT_TRUE(s.keyDown(Key::Escape)) << "a new press is nobody's yet";
    s.beginFrame();
    s.keyRelease(Key::Escape);
    EXPECT_TRUE(s.keyUp(Key::Escape));
}
