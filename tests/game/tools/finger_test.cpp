// The autoplayer's finger: a press before any drag, a human pace, lifting before the screen's
// edge, presses kept off widgets, taps, and the same moves for the same seed.
#include "game/tools/finger.h"

#include <gtest/gtest.h>

#include "engine/core/input.h"

namespace {

using engine::Vec2;

// Plays a finger against a bare input state, one frame at a time, and judges what the input then
// reports. In each frame the input is opened first, the finger gets one call to drag or tap, and
// the pointer flags are read after that. The drag helper keeps these readings as a list of frames
// and shrinks the wish by what the finger says it moved, so the tests can look back over a whole
// run. Seeds are fixed, which makes a run repeatable.
const Vec2 kScreen{1080, 2340};
constexpr float kDt = 1.0f / 60;

struct Frame {
    bool down, held, up;
    Vec2 at, moved;
};

// Drags towards `wish` (pixels, given anew each frame as what is left) for a number of frames.
std::vector<Frame> drag(Velmora_Finger& finger, engine::InputState& input, Vec2 wish, int frames,
                        const Velmora_Finger::Pressable& ok = {}) {
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
        input.beginFrame();
        const Vec2 moved = finger.drag(input, wish, kDt, ok);
        // The finger is told only what is left: after 8 of 400 pixels the next call gets 392.
        // Without this the wish would never run out and the total travelled could not settle at
        // 400.
        wish -= moved;
        out.push_back({input.pointerDown(), input.pointerHeld(), input.pointerUp(),
                       input.pointerPosition(), moved});
    }
    return out;
}

TEST(FingerTest, PressesFirstThenDragsNoFasterThanItsPace) {
    Velmora_Finger::Settings s;
    Velmora_Finger finger(3, kScreen, s);
    engine::InputState input;
    const auto frames = drag(finger, input, {0, 400}, 120);
    EXPECT_TRUE(frames[0].down);
    EXPECT_EQ(frames[0].moved, Vec2(0)) << "the hole does not move on the frame of a press";
    float travelled = 0;
    // Starts at 1 because frame 0 is the press, which moves nothing.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_TRUE(frames[i].held);
        // The speed is in pixels per second, so one frame may cover a sixtieth of it; the small
        // extra absorbs float rounding.
        EXPECT_LE(glm::length(frames[i].moved), s.speed * kDt + 1e-3f);
        travelled += frames[i].moved.y;
    }
    EXPECT_NEAR(travelled, 400, 0.5f) << "it stops where the wish ends";
    EXPECT_LT(glm::length(frames[1].moved), s.speed * kDt) << "it speeds up after the press";
}

TEST(FingerTest, LiftsBeforeTheScreenEdgeAndPressesAgainWithRoomAhead) {
    Velmora_Finger::Settings s;
    Velmora_Finger finger(5, kScreen, s);
    engine::InputState input;
    // 6000 pixels are more than twice the screen's height of 2340, so no single stroke can cover
    // them.
    const auto frames = drag(finger, input, {0, 6000}, 900);
    int presses = 0, lifts = 0;
    for (const Frame& f : frames) {
        presses += f.down;
        lifts += f.up;
        if (f.held) {
            EXPECT_GE(f.at.y, kScreen.y * s.edge - 1e-3f);
            EXPECT_LE(f.at.y, kScreen.y * (1 - s.edge) + 1e-3f);
        }
        if (f.down) {
            // Screen y grows upwards here: a low start is a y below 1170, which leaves room for
            // the stroke.
            EXPECT_LT(f.at.y, kScreen.y * 0.5f) << "a stroke upwards starts low on the screen";
        }
    }
    EXPECT_GE(lifts, 2) << "6000 pixels take several strokes";
    // Holds because the run starts with a press and ends with the finger still down, so the last
    // press has no lift yet.
    EXPECT_EQ(presses, lifts + 1);
}

TEST(FingerTest, PressesOnlyWhereThePressReachesTheGame) {
    Velmora_Finger finger(11, kScreen, {});
    // A widget covers the middle band of the screen.
    const auto free = [](Vec2 p) { return p.y < 900 || p.y > 1500; };
    engine::InputState input;
    // Two frames are enough, since the press comes on the first.
    const auto frames = drag(finger, input, {300, 0}, 2, free);
    ASSERT_TRUE(frames[0].down);
    EXPECT_TRUE(free(frames[0].at)) << frames[0].at.y;
}

TEST(FingerTest, ATapIsAPressAndALiftOnTheNextFrame) {
    Velmora_Finger finger(1, kScreen, {});
    engine::InputState input;
    input.beginFrame();
    ASSERT_TRUE(finger.tap(input, {200, 300}, kDt));
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(200, 300));
    input.beginFrame();
    // This call returns false yet still does work: it sends the lift of the tap begun a frame
    // earlier.
    EXPECT_FALSE(finger.tap(input, {200, 300}, kDt)) << "one tap at a time";
    EXPECT_TRUE(input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), Vec2(200, 300));
}

TEST(FingerTest, AFingerThatIsDownLiftsAndRestsBeforeItTaps) {
    Velmora_Finger finger(1, kScreen, {});
    engine::InputState input;
    drag(finger, input, {0, 50}, 5);
    ASSERT_TRUE(input.pointerHeld());
    input.beginFrame();
    // A tap asked for while the finger is down only lifts it. The caller has to ask again each
    // frame until the answer is true.
    EXPECT_FALSE(finger.tap(input, {500, 500}, kDt));
    EXPECT_TRUE(input.pointerUp());
    // Counts the refused calls, starting with the one that lifted. A press on the very next frame
    // would leave it at 1 and fail the check after the loop.
    int frames = 1;
    while (true) {
        input.beginFrame();
        if (finger.tap(input, {500, 500}, kDt)) break;
        ASSERT_LT(++frames, 60) << "the rest between a lift and a press is short";
    }
    EXPECT_GT(frames, 1) << "but there is one";
}

TEST(FingerTest, TheSameSeedMakesTheSameMoves) {
    auto run = [](std::uint64_t seed) {
        Velmora_Finger finger(seed, kScreen, {});
        std::vector<Vec2> presses;
        engine::InputState input;
        // The wish is longer than the screen both ways, so the run needs several presses, and
        // their places are what two seeds are compared by.
        for (const Frame& f : drag(finger, input, {2500, -4000}, 600))
            if (f.down) presses.push_back(f.at);
        return presses;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

}  // namespace
