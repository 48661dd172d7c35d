// List helpers: random picks with an excluded index, reading from the ends, and the null log.
#include "game/common/array_extentions.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/layers.h"
#include "game/common/transform_extentions.h"

namespace {

using A = Velmora_ArrayExtentions;

// Checks random picks, end-relative reads, null logging and transform resets, with an Engine
// supplying the scene for the tests that need objects. Reading a list out of range throws, while a
// range too narrow to pick from gives 0 without an error. Random results are checked by repeating
// the draw, not by fixing a seed. A LogCapture has to exist before the calls whose lines it should
// hold.
class ArrayExtentionsTest : public ::testing::Test {
protected:
    engine::Engine engine;
};

// The upper bound is exclusive, so 5..6 holds a single value and still gives 0, whether or not the
// excluded value lies in it. Reversed bounds count as too narrow too. For INT_MAX..INT_MIN a
// wrapping int subtraction would give a width of 1, so the width needs a wider type.
TEST_F(ArrayExtentionsTest, GetRandomOfARangeGivesZeroWhenTooNarrow) {
    struct Case {
        int min, max, exclude;
    };
    // Zero, not min: callers index lists with it.
    for (const Case& c :
         {Case{5, 6, 7}, Case{5, 6, 5}, Case{3, 3, 0}, Case{10, 2, 4}, Case{INT_MAX, INT_MIN, 0}})
        EXPECT_EQ(A::GetRandom(c.min, c.max, c.exclude), 0) << c.min << ".." << c.max;
}

TEST_F(ArrayExtentionsTest, GetRandomOfARangeNeverGivesTheExcludedValue) {
    std::set<int> seen;
    // Excluding 1 from 0..3 leaves 0 and 2, and 300 draws make missing either one practically
    // impossible.
    for (int i = 0; i < 300; ++i) seen.insert(A::GetRandom(0, 3, 1));
    EXPECT_EQ(seen, (std::set<int>{0, 2}));
    // A span wider than int must not overflow into "too narrow".
    for (int i = 0; i < 20; ++i) EXPECT_NE(A::GetRandom(INT_MIN, INT_MAX, 0), 0);
}

TEST_F(ArrayExtentionsTest, ListPicksAndTheirOutOfRangeErrors) {
    std::vector<int> list{10, 20, 30};
    EXPECT_EQ(A::GetLast(list), 30);
    EXPECT_EQ(A::GetReverse(list, 0), 30);
    // The index counts back from the end: with three elements, 2 is the first one, 3 would fall
    // before it and -1 past the last.
    EXPECT_EQ(A::GetReverse(list, 2), 10);
    EXPECT_THROW(A::GetReverse(list, 3), std::out_of_range);
    EXPECT_THROW(A::GetReverse(list, -1), std::out_of_range);
    std::vector<int> two{1, 2};
    // The excluded number is an index, not a value: leaving out index 0 of two elements leaves
    // just the 2.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(A::GetRandom(two, 0), 2);
    std::vector<int> one{9};
    EXPECT_EQ(A::GetRandom(one, 0), 9);  // too narrow to exclude: index 0

    std::vector<int> empty;
    EXPECT_THROW(A::GetLast(empty), std::out_of_range);
    EXPECT_THROW(A::GetRandom(empty), std::out_of_range);
    // An empty list throws even with an exclusion, because the fallback index 0 has no element to
    // name.
    EXPECT_THROW(A::GetRandom(empty, 0), std::out_of_range);
}

TEST_F(ArrayExtentionsTest, GetRandomOfAListReachesEveryElement) {
    std::vector<char> list{'a', 'b', 'c'};
    std::set<char> seen;
    for (int i = 0; i < 300; ++i) seen.insert(A::GetRandom(list));
    EXPECT_EQ(seen, (std::set<char>{'a', 'b', 'c'}));
}

TEST_F(ArrayExtentionsTest, FreshEmptiesAListAndLeavesAMissingOneMissing) {
    std::vector<int> list{1, 2, 3};
    A::Fresh(list);
    EXPECT_TRUE(list.empty());
    std::vector<int>* missing = nullptr;
    // The pointer form leaves a null list null and does not create one.
    A::Fresh(missing);
    EXPECT_EQ(missing, nullptr);
}

class Marker : public engine::Component {};

TEST_F(ArrayExtentionsTest, LogNullNamesTheTypeAndWhetherTheObjectIsMissing) {
    engine::GameObject* o = engine.scene().createObject("o");
    engine::Component* marker = o->addComponent<Marker>();
    engine::Ref<engine::GameObject> ref = o;
    engine::LogCapture log;
    A::LogNull(ref);
    // The pointer's static type is Component, yet the log names Marker, the type of the live
    // object. A null pointer has no object to ask, so the next call can only name Component.
    A::LogNull(marker);
    A::LogNull(static_cast<engine::Component*>(nullptr));
    // The Ref outlives its object and must now read as missing. The plain marker pointer dangles
    // from here on and is not used again.
    engine.scene().destroyImmediate(o);
    A::LogNull(ref);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"GameObject - False", "Marker - False",
                                                     "Component - True", "GameObject - True"}));
}

TEST_F(ArrayExtentionsTest, ResetTransformKeepsRotation) {
    engine::GameObject* parent = engine.scene().createObject("p");
    // A scaled parent separates local from world values: after the reset the local scale is 1
    // while the world scale is still 3.
    parent->transform().setLocalScale(engine::Vec3(3));
    engine::GameObject* o = engine.scene().createObject("o", &parent->transform());
    o->transform().setLocalPosition({1, 2, 3});
    o->transform().setLocalScale({2, 2, 2});
    o->transform().setLocalEulerAngles({0, 90, 0});
    const engine::Quat rotation = o->transform().localRotation();
    Velmora_TransformExtentions::ResetTransform(o);
    EXPECT_EQ(o->transform().localPosition(), engine::Vec3(0));
    EXPECT_EQ(o->transform().localScale(), engine::Vec3(1));
    EXPECT_EQ(o->transform().localRotation(), rotation);
    engine::LogCapture log;
    Velmora_TransformExtentions::ResetTransform(static_cast<engine::GameObject*>(nullptr));
    EXPECT_TRUE(log.contains("no object"));
}

TEST(VelmoraLayers, NamesAndNumbersRoundTrip) {
    for (int layer : {0, 8, 9, 10, 11, 12, 13, 14, 15}) {
        const auto name = velmoraLayerName(layer);
        ASSERT_FALSE(name.empty()) << layer;
        EXPECT_EQ(velmoraLayerFromName(name), layer);
    }
    EXPECT_EQ(velmoraLayerFromName("SaveFallen"), 13);
    // Layer names match by exact case, and an unknown name gives no value instead of a default
    // layer.
    EXPECT_EQ(velmoraLayerFromName("savefallen"), std::nullopt);
    EXPECT_TRUE(velmoraLayerName(3).empty());
}

}  // namespace
