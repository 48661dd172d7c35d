// Colours from channels and from hex text, and what the hex cache keeps.
#include "game/motion/color_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

using CM = Velmora_ColorManager;

// The colour cache is static and belongs to no single test, so the exact entry counts below hold
// only when no entries from an earlier test remain.
class ColorManagerTest : public ::testing::Test {
protected:
    engine::Engine engine;
};

// Values outside 0 to 255 pass through: 510 becomes 2 and -255 becomes -1. Alpha left out means
// 255, which is opaque.
TEST_F(ColorManagerTest, ChannelsAreDividedBy255WithoutClamping) {
    EXPECT_EQ(CM::Color(255, 0, 0), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(CM::Color(510, 0, 0, 255).r, 2.0f);
    EXPECT_EQ(CM::Color(0, 0, -255, 0), engine::Color(0, 0, -1, 0));
}

TEST_F(ColorManagerTest, HexTexts) {
    struct Case {
        const char* hex;
        engine::Color color;
    };
    // Two digits make a channel: 1c is 28, 7d is 125 and 80 is 128, each over 255. Six digits give
    // an opaque colour, and the hash is optional.
    const Case cases[] = {
        {"ffffff", {1, 1, 1, 1}},
        {"FFFFFF", {1, 1, 1, 1}},
        {"000000", {0, 0, 0, 1}},
        {"#ff1c7d", {1, 28 / 255.0f, 125 / 255.0f, 1}},
        {"ff1c7d80", {1, 28 / 255.0f, 125 / 255.0f, 128 / 255.0f}},
        {"#00000000", {0, 0, 0, 0}},
        {"ff000080zz", {1, 0, 0, 128 / 255.0f}},  // only eight digits are read
    };
    for (const Case& c : cases) EXPECT_EQ(CM::Color(c.hex), c.color) << c.hex;
}

TEST_F(ColorManagerTest, CacheKeyIsTheTextWithoutItsHash) {
    CM::Color("#ff1c7d");
    ASSERT_TRUE(CM::colorCache);
    EXPECT_EQ(CM::colorCache->size(), 1u);
    EXPECT_EQ(CM::colorCache->count("ff1c7d"), 1u);
    EXPECT_EQ(CM::colorCache->count("#ff1c7d"), 0u);

    // A cached text is returned without parsing: a planted value comes back as it is.
    const engine::Color planted{0.5f, 0.5f, 0.5f, 0.5f};
    (*CM::colorCache)["ff1c7d"] = planted;
    EXPECT_EQ(CM::Color("ff1c7d"), planted);
    // The "#" form is never a key, so it is parsed again, and the entry is not overwritten.
    EXPECT_EQ(CM::Color("#ff1c7d"), CM::Color(255, 28, 125));
    // The hash form skips the lookup but shares its key with the plain form, so storing its result
    // must not replace an entry that exists.
    EXPECT_EQ(CM::colorCache->at("ff1c7d"), planted);
}

// The first two texts mean the same colour yet take an entry each. The third is stored under its
// full text, although its last two characters play no part in the colour.
TEST_F(ColorManagerTest, CacheKeysAreCaseSensitiveAndKeepTrailingText) {
    CM::Color("ABCDEF");
    CM::Color("abcdef");
    CM::Color("ff000080zz");
    EXPECT_EQ(CM::colorCache->size(), 3u);
    EXPECT_EQ(CM::colorCache->count("ff000080zz"), 1u);
}

// Digits are counted after the hash, so "#12345" has five. The texts with spaces or a minus sign
// have an accepted length, but a lenient number parser would take " f" or "-f" as a value, so
// every character has to be checked as a hex digit.
TEST_F(ColorManagerTest, MalformedHexFailsAndCachesNothing) {
    for (const char* bad :
         {"fffffff", "fff", "", "#", "gg0000", "#12345", "ff ff ff", "ff00gg80", "-f0000"}) {
        EXPECT_THROW(CM::Color(bad), std::invalid_argument) << bad;
        // The cache exists even after a failed parse, but the failed text must leave no entry, or
        // a second call would return a colour instead of throwing.
        ASSERT_TRUE(CM::colorCache);
        EXPECT_TRUE(CM::colorCache->empty()) << bad;
    }
}

TEST_F(ColorManagerTest, ErrorNamesTheText) {
    try {
        CM::Color("#fffffff");
        FAIL() << "seven digits parsed";
    } catch (const std::invalid_argument& e) {
        // The message quotes the text as the caller passed it, hash included, not the stripped
        // form used as the cache key.
        EXPECT_NE(std::string(e.what()).find("\"#fffffff\""), std::string::npos) << e.what();
    }
}

// Adding the component replaces the cache, so a colour parsed earlier is forgotten. Destroying it
// clears `instance`.
TEST_F(ColorManagerTest, EveryNewComponentStartsAnEmptyCache) {
    CM::Color("123456");
    engine::GameObject* o = engine.scene().createObject("colors");
    auto* manager = o->addComponent<CM>();
    EXPECT_EQ(CM::instance, manager);
    ASSERT_TRUE(CM::colorCache);
    EXPECT_TRUE(CM::colorCache->empty());
    engine.scene().destroyImmediate(o);
    EXPECT_EQ(CM::instance, nullptr);
}

TEST_F(ColorManagerTest, RandomColorIsOpaqueWithWholeChannelsBelow255) {
    for (int i = 0; i < 500; ++i) {
        const engine::Color c = CM::RandomColor();
        EXPECT_EQ(c.a, 1.0f);
        for (float channel : {c.r, c.g, c.b}) {
            // Channels are whole numbers from 0 to 254 over 255, so 1 is never reached.
            // Multiplying back must land on a whole number, give or take float rounding.
            const float k = channel * 255.0f;
            EXPECT_GE(channel, 0.0f);
            EXPECT_LT(channel, 1.0f);
            EXPECT_NEAR(k, std::round(k), 1e-3f);
        }
    }
}

}  // namespace
