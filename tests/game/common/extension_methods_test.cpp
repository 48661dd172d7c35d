// The general helper library: checked conversions and their messages, colour text, numbers,
// text splitting, axis setters and component toggles.
#include "game/common/extension_methods.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

// Runs conversions, number and text helpers on tables of inputs, then applies the scene helpers to
// objects in a live engine. The function here turns a thrown invalid_argument into its message, so
// failures can be compared as plain strings; an exception of another type passes through and fails
// the test. The conversion, number and text tests need no engine, while the scene tests share a
// fixture that owns one. Conversions report bad input by throwing, but an unknown layer name is
// just logged.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    // This text matches no expected message, so a conversion that wrongly succeeds fails the
    // comparison.
    return "(no error)";
}

TEST(ExtensionConversions, ParseNumbersAndReadEmptyAsZero) {
    // Empty text reads as zero, but text made of blanks alone is an error, as the failure table
    // shows. A parser that trims must therefore check for empty input before it trims.
    EXPECT_EQ(ExtensionMethods::ToFloat("", "n"), 0.0f);
    EXPECT_EQ(ExtensionMethods::ToInt(std::string_view(""), "n"), 0);
    EXPECT_EQ(ExtensionMethods::ToFloat("2.5", "n"), 2.5f);
    EXPECT_EQ(ExtensionMethods::ToFloat(" -3 ", "n"), -3.0f);
    EXPECT_EQ(ExtensionMethods::ToFloat("1e2", "n"), 100.0f);
    EXPECT_EQ(ExtensionMethods::ToInt(std::string_view("42"), "n"), 42);
    EXPECT_EQ(ExtensionMethods::ToInt(std::string_view("+7"), "n"), 7);
    // The magnitude 2147483648 does not fit a positive int, so parsing the digits as an int and
    // negating afterwards would reject this valid value.
    EXPECT_EQ(ExtensionMethods::ToInt(std::string_view("-2147483648"), "n"), INT_MIN);
    // A character gives its digit value, 7, not its character code, 55.
    EXPECT_EQ(ExtensionMethods::ToInt('7', "n"), 7);
    EXPECT_EQ(ExtensionMethods::ToInt('0', "n"), 0);
}

TEST(ExtensionConversions, FailuresNameTheTextAndTheCrashNote) {
    struct Case {
        // Holding a callable lets one table mix text, character and colour conversions, which take
        // different arguments.
        std::function<void()> call;
        std::string message;
    };
    // The message quotes the input as it was given, blanks included, and puts the caller's note in
    // parentheses even when the note is empty. A number too large for int is an error and is not
    // clamped, and just one sign may precede the digits.
    const std::vector<Case> cases = {
        {[] { ExtensionMethods::ToFloat("abc", "row 3"); },
         "Invalid conversion: string (\"abc\") to int (row 3)"},
        {[] { ExtensionMethods::ToFloat("1.5x", "speed"); },
         "Invalid conversion: string (\"1.5x\") to int (speed)"},
        {[] { ExtensionMethods::ToFloat("  ", "blank"); },
         "Invalid conversion: string (\"  \") to int (blank)"},
        {[] { ExtensionMethods::ToInt(std::string_view("1.5"), "count"); },
         "Invalid conversion: string (\"1.5\") to int (count)"},
        {[] { ExtensionMethods::ToInt(std::string_view("99999999999"), "big"); },
         "Invalid conversion: string (\"99999999999\") to int (big)"},
        {[] { ExtensionMethods::ToInt(std::string_view("+-1"), "signs"); },
         "Invalid conversion: string (\"+-1\") to int (signs)"},
        {[] { ExtensionMethods::ToInt('a', "letter"); },
         "Invalid conversion: char ('a') to int (letter)"},
        {[] { ExtensionMethods::ToInt(' ', ""); }, "Invalid conversion: char (' ') to int ()"},
        {[] { ExtensionMethods::ToColor("zz"); }, "Invalid conversion: string (\"zz\") to color"},
        {[] { ExtensionMethods::ToColor("#12345"); },
         "Invalid conversion: string (\"#12345\") to color"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.message);
}

TEST(ExtensionToColor, NamesAndEveryHexForm) {
    struct Case {
        const char* text;
        engine::Color color;
    };
    // In the short forms each hex digit is doubled: the final 8 of "#f008" becomes 0x88, or 136 of
    // 255. Forms without an alpha part come out opaque.
    const Case cases[] = {
        {"red", {1, 0, 0, 1}},
        {"LightBlue", {173 / 255.0f, 216 / 255.0f, 230 / 255.0f, 1}},
        {"#f00", {1, 0, 0, 1}},
        {"#f008", {1, 0, 0, 0x88 / 255.0f}},
        {"#00ff00", {0, 1, 0, 1}},
        {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"00FF00", {0, 1, 0, 1}},  // not a name, so "#" + text
        {"abc", {0xaa / 255.0f, 0xbb / 255.0f, 0xcc / 255.0f, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionMethods::ToColor(c.text), c.color) << c.text;
    // Only 3, 4, 6 or 8 hex digits make a colour here, so 5 and 7 fail. Empty text fails too,
    // unlike in the number conversions, where it reads as zero.
    for (const char* bad : {"", "#", "#ggg", "#12345", "#1234567", "redd", "##f00"})
        EXPECT_THROW(ExtensionMethods::ToColor(bad), std::invalid_argument) << bad;
}

TEST(ExtensionNumbers, IsBetweenIncludesBothEndsApproximately) {
    struct Case {
        float value, min, max;
        bool expected;
    };
    // 2.0000002f is the next float above 2 and still counts as the end, while 2.1 does not.
    // Reversed bounds are not swapped, so 1.5 is not between 2 and 1.
    const Case cases[] = {
        {1.0f, 1.0f, 2.0f, true},       {2.0f, 1.0f, 2.0f, true},  {1.5f, 1.0f, 2.0f, true},
        {0.5f, 1.0f, 2.0f, false},      {2.1f, 1.0f, 2.0f, false}, {2.0000002f, 1.0f, 2.0f, true},
        {0.9999999f, 1.0f, 2.0f, true}, {1.5f, 2.0f, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionMethods::IsBetween(c.value, c.min, c.max), c.expected)
            << c.value << " in " << c.min << ".." << c.max;
}

TEST(ExtensionNumbers, ToPowerOfWrapsLikeRepeatedMultiplication) {
    struct Case {
        int input, power, expected;
    };
    // Zero and negative powers give 1. Signed overflow is undefined in C++, so the wrapping
    // products need unsigned arithmetic: 2^31 becomes INT_MIN and 2^32 becomes 0. For the last
    // case, 3 times the expected value is 1 modulo 2^32, just as 3^(2^31) is.
    const Case cases[] = {
        {3, 0, 1},    {3, -2, 1}, {2, 10, 1024},
        {-3, 3, -27}, {7, 1, 7},  {2, 31, INT_MIN},
        {2, 32, 0},   {0, 0, 1},  {3, INT_MAX, -1431655765},  // 3^(2^31-1) mod 2^32
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionMethods::ToPowerOf(c.input, c.power), c.expected)
            << c.input << "^" << c.power;
}

TEST(ExtensionText, TrimSplitKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    // Each piece is trimmed but not dropped when blank, so the number of pieces is the number of
    // separators left after the outer trim, plus one.
    EXPECT_EQ(ExtensionMethods::TrimSplit("  a , ,b  ", ','), (V{"a", "", "b"}));
    // Empty text therefore gives one empty piece, not an empty list.
    EXPECT_EQ(ExtensionMethods::TrimSplit("", ','), (V{""}));
    EXPECT_EQ(ExtensionMethods::TrimSplit("a,b,", ','), (V{"a", "b", ""}));
    EXPECT_EQ(ExtensionMethods::TrimSplit(":x:", ':'), (V{"", "x", ""}));
    // The outer tab and newline go even though the separator is a space.
    EXPECT_EQ(ExtensionMethods::TrimSplit("\tone two\n", ' '), (V{"one", "two"}));
}

TEST(ExtensionText, UppercaseFirstLetterAndWithAlpha) {
    EXPECT_EQ(ExtensionMethods::UppercaseFirstLetter(""), "");
    EXPECT_EQ(ExtensionMethods::UppercaseFirstLetter("hello world"), "Hello world");
    EXPECT_EQ(ExtensionMethods::UppercaseFirstLetter("1st"), "1st");
    EXPECT_EQ(ExtensionMethods::WithAlpha({0.1f, 0.2f, 0.3f, 1.0f}, 0.25f),
              engine::Color(0.1f, 0.2f, 0.3f, 0.25f));
}

// Two empty component types that differ by type alone, so the toggle test can tell a match by type
// from a change to the whole object.
class Toggle : public engine::Component {};
class Other : public engine::Component {};

class ExtensionSceneTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Members are initialised in declaration order, so this reference must stay below the engine
    // it is taken from.
    engine::Scene& scene = engine.scene();
};

TEST_F(ExtensionSceneTest, AxisSettersChangeOneComponentOfWorldOrLocalValues) {
    engine::GameObject* parent = scene.createObject("parent");
    parent->transform().setPosition({10, 20, 30});
    // A parent that is both moved and scaled makes world and local values differ, so a setter that
    // writes the wrong space shows up.
    parent->transform().setLocalScale(engine::Vec3(2));
    engine::GameObject* child = scene.createObject("child", &parent->transform());
    engine::Transform& t = child->transform();
    t.setLocalPosition({1, 1, 1});  // world (12, 22, 32)

    ExtensionMethods::SetPositionX(t, 0);
    EXPECT_EQ(t.position(), engine::Vec3(0, 22, 32));
    // World x = 0 under a parent at 10 with scale 2 is local (0 - 10) / 2 = -5, while y and z keep
    // their values.
    EXPECT_EQ(t.localPosition(), engine::Vec3(-5, 1, 1));
    ExtensionMethods::AddPositionY(t, 4);
    EXPECT_EQ(t.position(), engine::Vec3(0, 26, 32));
    ExtensionMethods::AddPositionZ(t, -2);
    EXPECT_EQ(t.position(), engine::Vec3(0, 26, 30));
    ExtensionMethods::SetPositionZ(t, ExtensionMethods::ToFloat("40", "z"));
    EXPECT_EQ(t.position(), engine::Vec3(0, 26, 40));
    ExtensionMethods::SetLocalPositionY(t, 7);
    // Local z is 5 because the world z of 40 set above is (40 - 30) / 2 under this parent; the
    // local setter writes 7 to y directly.
    EXPECT_EQ(t.localPosition(), engine::Vec3(-5, 7, 5));
    ExtensionMethods::SetLocalScaleX(t, 3);
    ExtensionMethods::SetLocalScaleZ(t, 0.5f);
    EXPECT_EQ(t.localScale(), engine::Vec3(3, 1, 0.5f));
}

TEST_F(ExtensionSceneTest, SetLayerByGameLayerName) {
    engine::GameObject* o = scene.createObject("brick");
    ExtensionMethods::SetLayer(*o, "KillFallen");
    EXPECT_EQ(o->layer(), 12);
    engine::LogCapture log;
    ExtensionMethods::SetLayer(*o, "Water");
    // An unknown name leaves the object on the layer it had, so a mistyped name does not move it
    // to layer 0.
    EXPECT_EQ(o->layer(), 12);
    EXPECT_TRUE(log.contains("no layer is named \"Water\""));
}

TEST_F(ExtensionSceneTest, ComponentTogglesTouchEveryComponentOfTheTypeOnly) {
    engine::GameObject* o = scene.createObject("o");
    Toggle* a = o->addComponent<Toggle>();
    Toggle* b = o->addComponent<Toggle>();
    Other* other = o->addComponent<Other>();
    EXPECT_TRUE(ExtensionMethods::HasComponent<Toggle>(*o));
    // Asking through one component searches the whole object it sits on, so a Toggle can report
    // that an Other is present.
    EXPECT_TRUE(ExtensionMethods::HasComponent<Other>(*static_cast<engine::Component*>(a)));
    EXPECT_FALSE(ExtensionMethods::HasComponent<Toggle>(*scene.createObject("empty")));

    // The call starts from a component of another type and still reaches both Toggles on the same
    // object, not just the first, while the component it was called on stays enabled.
    ExtensionMethods::DisableComponents<Toggle>(*other);
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
    EXPECT_TRUE(other->enabled());
    ExtensionMethods::EnableComponents<Toggle>(*o);
    EXPECT_TRUE(a->enabled());
    EXPECT_TRUE(b->enabled());
}

}  // namespace
