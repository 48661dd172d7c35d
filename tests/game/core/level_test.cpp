// Level building from text: rows, placement, kinds and layers, and bad rows.
#include "game/core/level.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers.h"
#include "game/core/brick.h"
#include "game/core/coin.h"
#include "game/themes/colored_object.h"
#include "scenes/game_templates.h"

namespace {

// A level directly under a root at scale 1, with the scene's shape and coin templates.
class LevelTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Owned by the scene. It points to the level made by the latest SetUp().
    Velmora_Level* level = nullptr;

    // Some tests call this again by hand to get an empty level. Each call adds another platform
    // and level to the same scene and moves the pointer to the new one. The templates must be set
    // before a level is generated, and sourceName is the name that appears in the log lines.
    void SetUp() override {
        engine::GameObject* platform = engine.scene().createObject("platform");
        engine::GameObject* o = engine.scene().createObject("level", &platform->transform());
        level = o->addComponent<Velmora_Level>();
        level->shapes = scenes::shapeTemplates();
        level->coinTemplate = scenes::coinTemplate();
        level->sourceName = "test";
    }
    // Children follow the order of the rows, but a skipped row makes no child, so the index counts
    // built objects and not rows.
    engine::GameObject* object(int i) { return &level->transform().child(i)->gameObject(); }
};

TEST_F(LevelTest, OneKillBoxStandsWithItsCentreHalfItsHeightUp) {
    // A row holds the shape letter, the scale, the position, the turn in degrees about y and the
    // kind, with @ between the parts of a vector. Here a box of height 1 sits at y 0, so the level
    // is raised by half of 1 and the box's centre ends at 0.5.
    level->GenerateLevelWithCSV("B,1@1@1,0@0@0,0,0;");
    level->enableLevel();
    EXPECT_EQ(level->totalKills(), 1);
    EXPECT_EQ(level->totalSaves(), 0);
    EXPECT_NEAR(object(0)->transform().position().y, 0.5f, 1e-5f);
    EXPECT_EQ(object(0)->layer(), int(Velmora_Layers::KillBrick));
    // Still kinematic after enableLevel(), so gravity does not move the box yet.
    EXPECT_TRUE(object(0)->getComponent<engine::Rigidbody>()->isKinematic());
}

TEST_F(LevelTest, RowsEndAtSemicolonsAndTheLastPieceIsDropped) {
    struct Case {
        const char* text;
        int objects;
    };
    // Whatever follows the last semicolon is dropped. That loses a final row without its
    // semicolon, and it also makes trailing line breaks harmless.
    const Case cases[] = {{"B,1@1@1,0@0@0,0,0;S,1@1@1,1@0@0,0,0", 1},
                          {"B,1@1@1,0@0@0,0,0;S,1@1@1,1@0@0,0,0;", 2},
                          {"", 0},
                          {"B,1@1@1,0@0@0,0,0;\n\n", 1}};
    for (const Case& c : cases) {
        // A new level for each case, as children from the case before would add to the count.
        SetUp();
        level->GenerateLevelWithCSV(c.text);
        EXPECT_EQ(level->transform().childCount(), c.objects) << c.text;
    }
    SetUp();
    level->GenerateLevelWithCSV("");
    // With no row there is no lowest object to set the height, and the level is left at y -999.
    EXPECT_FLOAT_EQ(level->transform().position().y, -999.0f);
}

TEST_F(LevelTest, KindsDecideListsLayersAndColourSlots) {
    // The last field decides the kind and the letter just the shape: 0 is kill, 1 save, 2 coin,
    // and 7 here a plain obstacle. A coin can thus have any letter.
    level->GenerateLevelWithCSV(
        "B,0.5@0.5@0.5,0@0.25@0,0,0;"     // kill
        "S,0.5@0.5@0.5,1@0.25@0,0,1;"     // save
        "C,0.4@0.1@0.4,2@0.05@0,0,2;"     // coin
        "P,0.5@0.5@0.5,-1@0.25@0,0,7;");  // plain obstacle
    // Stops the test on a wrong count, because the lookups below would ask for children that do
    // not exist.
    ASSERT_EQ(level->transform().childCount(), 4);
    EXPECT_EQ(level->killBricks().size(), 1u);
    EXPECT_EQ(level->saveBricks().size(), 1u);
    ASSERT_EQ(level->coins().size(), 1u);
    EXPECT_EQ(object(0)->getComponent<Velmora_ColoredObject>()->color,
              Velmora_ObjectColor::KillColor);
    EXPECT_EQ(object(1)->getComponent<Velmora_ColoredObject>()->color,
              Velmora_ObjectColor::SaveColor);
    EXPECT_EQ(object(1)->getComponent<Velmora_Brick>()->type, Velmora_ObjectType::Save);
    // A coin is two objects: the outer one on the SaveBrick layer and a child with its own body on
    // the KillBrick layer. Code that goes by layer alone would see both a save and a kill object
    // here.
    engine::GameObject* coin = object(2);
    EXPECT_EQ(coin->layer(), int(Velmora_Layers::SaveBrick));
    EXPECT_EQ(coin->transform().child(0)->gameObject().layer(), int(Velmora_Layers::KillBrick));
    EXPECT_TRUE(
        coin->transform().child(0)->gameObject().getComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(object(3)->layer(), int(Velmora_Layers::SaveBrick));

    level->enableLevel();  // the lists follow the layers at the moment the level starts
    // The coin raises neither total, although its two objects sit on the layers of both kinds.
    EXPECT_EQ(level->totalKills(), 1);
    EXPECT_EQ(level->totalSaves(), 2) << "the save brick and the plain obstacle's brick";
}

TEST_F(LevelTest, PlacementScaleTurnAndTheLowestRow) {
    level->GenerateLevelWithCSV(
        "B,1@2@1,0@0@0,45,0;"  // lowest (tied) first: its height 2 sets the placement
        "S,1@1@1,2@0@0,0,0;"
        "X,3@3@3,-2@0.5@0,90,0;");
    // Half of height 2 is 1. Had the tied second row been chosen, its height of 1 would have given
    // 0.5.
    EXPECT_NEAR(level->transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(object(0)->transform().eulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(object(0)->transform().localScale(), engine::Vec3(1, 2, 1));
    // The prop keeps its template's scale (times the brick's 0.9) and turn.
    EXPECT_NEAR(object(2)->transform().localScale().x, 0.9f, 1e-5f);
    EXPECT_NEAR(object(2)->transform().localEulerAngles().y, 30.0f, 1e-3f);
}

// Rows are numbered from 1 and the bad ones count too, so the log points to the place in the text.
// Rows 1 and 5 are built, the unknown letter included.
TEST_F(LevelTest, MalformedRowsAreSkippedAndNamedTheRestIsBuilt) {
    engine::LogCapture log;
    level->GenerateLevelWithCSV(
        "B,1@1@1,0@0@0,0,0;"
        "B,1@1,0@0@0,0,0;"      // two numbers in the scale
        "B,1@1@1,0@x@0,0,0;"    // text where a number belongs
        "B,1@1@1;"              // missing fields
        "Q,1@1@1,1@0@0,0,0;");  // unknown letter: a box
    EXPECT_EQ(level->transform().childCount(), 2);
    EXPECT_TRUE(log.contains("level 'test': row 2"));
    EXPECT_TRUE(log.contains("row 3"));
    EXPECT_TRUE(log.contains("row 4"));
    EXPECT_EQ(level->killBricks().size(), 2u);
}

// Rows the hole could never clear and rows past the cap are left out, each with a log line.
TEST_F(LevelTest, KillObjectsOffThePlatformAndRowsPastTheCapAreLeftOut) {
    // A null in logged means that the log is not checked for that case, not that it has to be
    // empty.
    struct Case {
        const char* what;
        std::string text;
        int built;
        int kills;
        const char* logged;
    };
    std::string crowd;
    // Valid rows without exception, so that the cap of 300 is the one reason to leave any out. The
    // first row over it, 301, is the one named in the log.
    for (int i = 0; i < 2000; ++i) crowd += "B,0.5@0.5@0.5,0@0.25@0,0,0;";
    const Case cases[] = {
        {"a Kill object far to the side", "B,0.5@0.5@0.5,0@0.25@2,0,0;B,0.5@0.5@0.5,40@0.25@2,0,0;",
         1, 1, "level 'test': row 2 skipped: its object at (40, 2) lies off the platform"},
        {"a coin far behind", "B,0.5@0.5@0.5,0@0.25@2,0,0;S,0.5@0.5@0.5,0@0.25@-7,0,2;", 1, 1,
         "row 2 skipped"},
        {"a Save object off the platform stays (it harms nothing)",
         "B,0.5@0.5@0.5,0@0.25@2,0,0;S,1@1@1,9@0.5@0,0,1;", 2, 1, nullptr},
        {"two thousand cubes on one spot", crowd, 300, 300,
         "level 'test': row 301 and the rest skipped: a level builds at most 300 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        // Going up by index works because destroy() leaves the children in place until the frame
        // that follows. Removing them at once would shift the indexes and skip every second child.
        for (int i = 0; i < level->transform().childCount(); ++i) engine.scene().destroy(object(i));
        engine.frame();
        level->GenerateLevelWithCSV(c.text);
        EXPECT_EQ(level->transform().childCount(), c.built);
        EXPECT_EQ(int(level->killBricks().size()), c.kills);
        // HasObjective judges the text without building it and has to agree with the build: true
        // exactly when at least one Kill object would remain.
        EXPECT_EQ(Velmora_Level::HasObjective(c.text), c.kills > 0);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().front());
        }
    }
    // The Kill object at x 40 is off the platform and the other row is a Save object, so nothing
    // is left to win with.
    EXPECT_FALSE(Velmora_Level::HasObjective("B,0.5@0.5@0.5,40@0.25@2,0,0;S,1@1@1,0@0.5@0,0,1;"));
}

// A non-finite number would build an object that can never be swallowed, so the level could
// never be won: the row is malformed like any other.
TEST_F(LevelTest, NonFiniteNumbersMakeTheRowMalformed) {
    // Number parsers in the style of strtof accept these spellings, so a successful parse alone
    // does not make a value usable. The rows cover scale, position and turn.
    const char* rows[] = {"B,nan@1@1,0@0@0,0,0;",      "B,1@1@1,0@inf@0,0,0;",
                          "B,1@1@1,0@0@0,-inf,0;",     "B,1@1@1,0@0@NaN,0,0;",
                          "B,1@1@1,0@0@0,INFINITY,0;", "B,1@-nan@1,0@0@0,0,0;"};
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        engine::LogCapture log;
        // The good row after the bad one shows that building goes on past it.
        level->GenerateLevelWithCSV(std::string(row) + "B,1@1@1,1@0@0,0,0;");
        EXPECT_TRUE(log.contains("level 'test': row 1")) << "the bad row is named";
        EXPECT_EQ(level->killBricks().size(), 1u) << "only the good row is built";
        // Removal is immediate here, so the rest move up and child 0 is the next one each time.
        // The following row then starts with an empty level.
        while (level->transform().childCount() > 0)
            engine.scene().destroyImmediate(&level->transform().child(0)->gameObject());
    }
}

TEST_F(LevelTest, BrickFallenTakesOnlyKillBricksOutAndIgnoresNone) {
    level->GenerateLevelWithCSV("B,1@1@1,0@0@0,0,0;B,1@1@1,2@0@0,0,1;");
    level->enableLevel();
    level->brickFallen(nullptr);
    EXPECT_EQ(level->killBricks().size(), 1u);
    Velmora_Brick* save = level->saveBricks()[0].get();
    // A fallen Save brick leaves the Kill list as it is and keeps its slot in saveBricks. Once the
    // object is destroyed, that slot reads as empty.
    level->brickFallen(save);
    EXPECT_EQ(level->killBricks().size(), 1u);
    // The Kill brick leaves its list during the call, while the object itself is gone after the
    // next frame. An empty Kill list can therefore be seen before the scene has caught up.
    level->brickFallen(level->killBricks()[0].get());
    EXPECT_TRUE(level->killBricks().empty());
    engine.frame();
    EXPECT_EQ(level->transform().childCount(), 0) << "both objects destroyed";
    EXPECT_FALSE(level->saveBricks()[0]) << "a destroyed brick reads as missing";
}

TEST(ShapeIndexTest, LettersMapToTemplates) {
    // The index selects from the level's shapes, so the templates have to stay in the order B, S,
    // C, P, X. An empty or unknown letter gives 0, the box, which is why a row with a strange
    // letter is still built.
    const std::pair<const char*, int> cases[] = {{"B", 0}, {"S", 1}, {"C", 2}, {"P", 3},
                                                 {"X", 4}, {"b", 0}, {"", 0},  {"Z", 0}};
    for (auto [letter, index] : cases)
        EXPECT_EQ(Velmora_Level::GetShapeIndex(letter), index) << letter;
}

}  // namespace
