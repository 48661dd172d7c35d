// Rich-text parsing of labels: size, colour and bold tags, nesting, malformed and unknown tags.
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"

using namespace engine;

namespace {

// Runs hold code points, so they are encoded again to compare with plain literals.
std::string text(const TextRun& r) {
    return encodeUtf8(r.text);
}

TEST(RichText, PlainTextIsOneRunOfTheBaseStyle) {
    const auto runs = parseRichText("Hello world", 40);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text(runs[0]), "Hello world");
    EXPECT_EQ(runs[0].size, 40);
    // No colour means that no colour tag applies, which differs from an explicit white.
    EXPECT_FALSE(runs[0].color);
    EXPECT_FALSE(runs[0].bold);
}

TEST(RichText, SizeTagAsTheBonusClockUsesIt) {
    // "12<size=40>.34</size>": the game's countdown with small hundredths.
    const auto runs = parseRichText("12<size=40>.34</size>", 80);
    // The closing tag ends the text, and no empty run follows it.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(text(runs[0]), "12");
    EXPECT_EQ(runs[0].size, 80);
    EXPECT_EQ(text(runs[1]), ".34");
    EXPECT_EQ(runs[1].size, 40);
}

TEST(RichText, ColourTagsTakeSixOrEightHexDigitsOrANameAndNest) {
    const auto runs = parseRichText(
        "a<color=#FF0000>b<color=#00FF0080>c</color>d</color>e<color=white>f</color>", 10);
    // One run for each letter. Closing the inner tag brings back the outer red for "d", and
    // closing that leaves "e" without a colour.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_FALSE(runs[0].color);
    EXPECT_EQ(*runs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(text(runs[2]), "c");
    // The last two of eight digits are alpha: hex 80 is 128.
    EXPECT_NEAR(runs[2].color->a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(*runs[3].color, Color(1, 0, 0, 1));
    EXPECT_FALSE(runs[4].color);
    EXPECT_EQ(*runs[5].color, Color(1, 1, 1, 1));
}

TEST(RichText, BoldNestsWithSizeAndColour) {
    const auto runs = parseRichText("<b>A<size=20>B</size></b>C", 10);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].bold);
    // The size tag opens inside the bold one, so "B" carries both; "C" is back to the base style.
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[1].size, 20);
    EXPECT_FALSE(runs[2].bold);
    EXPECT_EQ(runs[2].size, 10);
}

TEST(RichText, PercentSizesScaleTheCurrentSize) {
    const auto runs = parseRichText("a<size=50%>b</size>", 60);
    ASSERT_EQ(runs.size(), 2u);
    // Half of the base size 60.
    EXPECT_EQ(runs[1].size, 30);
}

TEST(RichText, UnknownOrMalformedTagsStayLiteralAndStrayClosingTagsVanish) {
    EXPECT_EQ(stripRichText("<i>x</i>"), "<i>x</i>");
    EXPECT_EQ(stripRichText("<size=big>x"), "<size=big>x");
    EXPECT_EQ(stripRichText("<color=#12>x"), "<color=#12>x");
    EXPECT_EQ(stripRichText("a < b > c"), "a < b > c");
    // Closing tags with a known name are dropped even when nothing is open, unlike the unknown tag
    // above, which keeps both its ends.
    EXPECT_EQ(stripRichText("x</b></size></color>y"), "xy");
    EXPECT_EQ(stripRichText("unclosed <b"), "unclosed <b");
}

TEST(RichText, RichTextOffKeepsEveryTag) {
    const auto runs = parseRichText("<b>x</b>", 10, false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text(runs[0]), "<b>x</b>");
    EXPECT_FALSE(runs[0].bold);
}

TEST(RichText, Utf8RoundTripsAndBadBytesBecomeReplacementCharacters) {
    const std::string s = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\x89";
    const auto cps = decodeUtf8(s);
    // Eight code points from 14 bytes, as the last three non-ASCII characters take 2, 3 and 4
    // bytes.
    EXPECT_EQ(cps.size(), 8u);
    EXPECT_EQ(cps[3], U'\u00E9');
    EXPECT_EQ(encodeUtf8(cps), s);
    // FF can never begin a character, and C3 needs a second byte that the string lacks. Each
    // becomes one replacement, and the "b" between them survives. The literal is split because
    // "\xFFb" would read b as another hex digit.
    const auto bad = decodeUtf8(
        "a\xFF"
        "b\xC3");
    EXPECT_EQ(bad, (std::u32string{U'a', U'\uFFFD', U'b', U'\uFFFD'}));
}

TEST(RichText, ColourTagValues) {
    EXPECT_EQ(parseColorTag("#000000"), Color(0, 0, 0, 1));
    // The hash is optional, as are quotes around the value, and six digits mean full alpha.
    EXPECT_EQ(parseColorTag("ffffff"), Color(1, 1, 1, 1));
    EXPECT_EQ(parseColorTag("\"#ff0000\""), Color(1, 0, 0, 1));
    // Bad digits and an empty value give no colour rather than black.
    EXPECT_FALSE(parseColorTag("#ggg000"));
    EXPECT_FALSE(parseColorTag(""));
}

}  // namespace
