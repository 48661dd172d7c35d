// velmora-levelgen as designers and the build run it: writing the set, checking files, drawing
// a level from a picture, and refusing what it cannot do.
#include <gtest/gtest.h>

#include <random>

#include "tools/level_files.h"

namespace fs = std::filesystem;
using level_files::Outcome;
using level_files::runLevelgen;

namespace {

// Gives each test its own folder under the system's temporary directory and removes it afterwards,
// so tests can write freely and share no files.
class LevelgenProgram : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program gives
        // one clear message instead of a string of failed runs.
        ASSERT_TRUE(fs::exists(level_files::program()))
            << level_files::program() << " is missing: build the velmora-levelgen target first";
        // The random part of the name keeps test processes that run side by side out of each
        // other's folders.
        std::random_device random;
        _dir = fs::temp_directory_path() / ("velmora-levelgen-test-" + std::to_string(random()));
        fs::create_directories(_dir);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed clean-up here instead of throwing, and
        // the test result stays as it was.
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }

    // Only joins the path. Output folders such as dir("a") do not exist yet when they are passed
    // to --out, so the program has to make them itself.
    fs::path dir(const std::string& name) const { return _dir / name; }

    // Writes a file into the test's folder and checks it.
    Outcome check(const std::string& fileName, const std::string& text) const {
        // The caller picks the file name because it matters to the checker: the same rows can pass
        // under one name and fail under a bonus level's name.
        level_files::write(_dir / fileName, text);
        return runLevelgen({"--check", (_dir / fileName).string()});
    }

    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets two folders be compared as plain
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path _dir;
};

TEST_F(LevelgenProgram, HelpNamesEveryMode) {
    const Outcome help = runLevelgen({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* mode : {"--out", "--seed", "--only", "--list", "--check", "--picture"}) {
        EXPECT_NE(help.output.find(mode), std::string::npos) << mode;
    }
}

// The first run names no seed and the second passes 1, so this also pins the default seed to 1.
TEST_F(LevelgenProgram, SameSeedSameBytesAndTheShippedSetIsUpToDate) {
    ASSERT_EQ(runLevelgen({"--out", dir("a").string()}).status, 0);
    ASSERT_EQ(runLevelgen({"--out", dir("b").string(), "--seed", "1"}).status, 0);
    const std::vector<std::string> files = filesIn(dir("a"));
    // The size of the full set. Adding or removing a level means changing this number along with
    // the shipped files.
    ASSERT_EQ(files.size(), 219u);
    // Once the names agree, the loop over the first folder's files covers the second folder as
    // well.
    EXPECT_EQ(files, filesIn(dir("b")));
    for (const std::string& file : files) {
        const std::string text = level_files::read(dir("a") / file);
        EXPECT_EQ(text, level_files::read(dir("b") / file)) << file;
        // A level that is absent from the shipped folder reads as empty text and so shows up as a
        // difference too.
        EXPECT_EQ(text, level_files::read(level_files::shippedDir() / file))
            << "assets/Levels/" << file
            << " differs from the generator's output: regenerate and commit";
    }
}

TEST_F(LevelgenProgram, AnotherSeedMakesOtherLevelsThatStillPassTheChecker) {
    ASSERT_EQ(runLevelgen({"--out", dir("one").string()}).status, 0);
    const Outcome other = runLevelgen({"--out", dir("two").string(), "--seed", "20240601"});
    ASSERT_EQ(other.status, 0) << other.output;
    int differing = 0;
    // All file names are gathered into one command, so the checker runs once for the whole set
    // rather than once per file.
    std::vector<std::string> args{"--check"};
    for (const std::string& file : filesIn(dir("two"))) {
        differing +=
            level_files::read(dir("one") / file) != level_files::read(dir("two") / file) ? 1 : 0;
        args.push_back((dir("two") / file).string());
    }
    // A few levels may come out alike under both seeds: in a set of 219 files, up to nine may
    // match.
    EXPECT_GE(differing, 210);
    const Outcome checked = runLevelgen(args);
    EXPECT_EQ(checked.status, 0) << checked.output;
}

// Fails if a level's content depends on which other levels were made in the same run, for example
// through random numbers shared between levels.
TEST_F(LevelgenProgram, OnlyWritesTheNamedLevelsAsTheFullRunWould) {
    ASSERT_EQ(runLevelgen({"--out", dir("all").string()}).status, 0);
    ASSERT_EQ(runLevelgen({"--out", dir("some").string(), "--only", "37", "--only", "b4"}).status,
              0);
    EXPECT_EQ(filesIn(dir("some")), (std::vector<std::string>{"37.txt", "b4.txt"}));
    for (const char* file : {"37.txt", "b4.txt"}) {
        EXPECT_EQ(level_files::read(dir("some") / file), level_files::read(dir("all") / file))
            << file;
    }
}

TEST_F(LevelgenProgram, ListShowsEachLevelsFamilyWithoutWriting) {
    // No --out is given: listing has to work without a place to write. Level 1 must be reported as
    // a picture and b1 as a bonus-field.
    const Outcome list = runLevelgen({"--list", "--only", "1", "--only", "b1"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find("picture"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("bonus-field"), std::string::npos) << list.output;
    EXPECT_EQ(list.output.find("wrote"), std::string::npos) << list.output;
}

// A cube Kill object well inside the platform, for hand-made cases to build around.
const std::string kKill = "B,0.5@0.5@0.5,0@0.25@2.5,0,0;\n";

// Places spheres evenly on a circle around x 0, z 2.5, where kKill stands, starting from index
// leaveOut, so that many are missing from the front of the sequence.
std::string saveRing(float radius, int count, int leaveOut) {
    std::string rows;
    for (int k = leaveOut; k < count; ++k) {
        // The quarter turn taken off puts index 0 at the lowest z, the side of the hole's start:
        // with radius 1.5 it lies at x 0, z 1. The height of 0.225 is half of 0.45, which rests
        // each sphere on the ground.
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(count) - 1.5707963f;
        rows += "S,0.45@0.45@0.45," + std::to_string(radius * std::cos(a)) + "@0.225@" +
                std::to_string(2.5f + radius * std::sin(a)) + ",0,1;\n";
    }
    return rows;
}

TEST_F(LevelgenProgram, CheckAcceptsAGoodFileAndSaysWhatItHolds) {
    // The Save object stands well clear of the cube. The b5.txt case further down uses these same
    // two rows and must be refused, which shows that the name alone makes it a bonus level.
    const Outcome ok = check("good.txt", kKill + "S,0.5@0.5@0.5,2@0.25@4.5,0,1;\n");
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("ok (1 Kill, 1 Save"), std::string::npos) << ok.output;
}

struct BadFile {
    const char* what;
    std::string fileName;
    std::string text;
    int row;  // the row the message must name; 0 for the whole level
    std::string expected;
};

TEST_F(LevelgenProgram, CheckNamesTheFaultyRowOfABadFile) {
    // Most cases append one row to kKill, which ends in ";\n", so the faulty row is row 2. In the
    // overlap case the cube reaches x 0.25 while the sphere, 0.25 in radius around 0.3, begins at
    // 0.05. In the floating case a cube 0.5 high centred at 1 has its underside at 0.75. For the
    // rings the message must name row 1, the Kill object that cannot be reached, and not the Save
    // objects around it.
    const std::vector<BadFile> cases = {
        {"off the platform", "edge.txt", kKill + "B,0.5@0.5@0.5,2.8@0.25@3,0,0;", 2,
         "outside the playable rectangle"},
        {"behind the playable part", "near.txt", kKill + "S,0.4@0.4@0.4,0@0.2@-1,0,0;", 2,
         "outside"},
        {"overlapping", "overlap.txt", kKill + "S,0.5@0.5@0.5,0.3@0.25@2.5,0,0;", 2,
         "overlaps row 1"},
        {"a field missing", "fields.txt", kKill + "B,0.5@0.5@0.5,0@0.25@4,0;", 2, "4 fields"},
        {"text for a number", "number.txt", kKill + "B,0.5@big@0.5,0@0.25@4,0,0;", 2, "scale"},
        {"no closing ';'", "open.txt", kKill + "B,0.5@0.5@0.5,0@0.25@4,0,0", 2, "no closing ';'"},
        {"an unknown shape", "shape.txt", kKill + "Q,0.5@0.5@0.5,0@0.25@4,0,0;", 2, "shape 'Q'"},
        {"a Kill object too big", "big.txt", "B,0.9@0.9@0.9,0@0.45@3,0,0;", 1, "across"},
        {"floating", "float.txt", kKill + "B,0.5@0.5@0.5,0@1@4,0,0;", 2, "does not stand"},
        {"a Kill inside a tight ring of Save objects", "tight.txt", kKill + saveRing(0.9f, 8, 0), 1,
         "cannot be reached"},
        {"a Kill inside a closed wide ring", "closed.txt", kKill + saveRing(1.5f, 10, 0), 1,
         "cannot be reached"},
        {"a Save where the hole waits", "start.txt", kKill + "S,0.4@0.2@0.4,0@0.2@-2.1,0,1;", 2,
         "where the hole waits"},
        {"a coin in a normal level", "coin.txt", kKill + "C,0.45@0.12@0.45,1@0.06@4,0,2;", 2,
         "bonus levels"},
        {"a Save in a bonus level", "b5.txt", kKill + "S,0.5@0.5@0.5,2@0.25@4.5,0,1;", 2,
         "ends the bonus"},
        {"only Save objects", "saves.txt", "S,0.5@0.5@0.5,2@0.25@4.5,0,1;", 0, "no Kill object"},
        {"nothing at all", "empty.txt", "", 0, "holds no rows"},
    };
    for (const BadFile& bad : cases) {
        const Outcome checked = check(bad.fileName, bad.text);
        // Status 1 means that the files were examined and found faulty; a command line that is
        // turned down gives 2 instead.
        EXPECT_EQ(checked.status, 1) << bad.what << "\n" << checked.output;
        // For the first case this is "edge.txt: row 2: "; for a fault of the whole level it is
        // only "empty.txt: ".
        const std::string where =
            bad.fileName + ": " + (bad.row > 0 ? "row " + std::to_string(bad.row) + ": " : "");
        // Place and reason must stand on the same line. Searching the whole output would also
        // accept the right row from one message and the right reason from another. Further
        // complaints about the same file are allowed.
        bool named = false;
        for (const std::string& line : level_files::split(checked.output, '\n')) {
            named = named || (line.find(where) != std::string::npos &&
                              line.find(bad.expected) != std::string::npos);
        }
        EXPECT_TRUE(named) << bad.what << ": no line with \"" << where << "\" and \""
                           << bad.expected << "\" in\n"
                           << checked.output;
    }
}

TEST_F(LevelgenProgram, CheckSeesTheWayIntoAnOpenRing) {
    // The closed wide ring above, less the three Save objects that face the hole's start.
    const auto ring = level_files::split(saveRing(1.5f, 10, 0), '\n');
    std::string rows = kKill;
    for (size_t k = 0; k < ring.size(); ++k) {
        // Indices 0, 1 and 9 are the three at the lowest z, at -90, -54 and -126 degrees. They lie
        // at both ends of the sequence, so leaveOut could not drop them. The neighbours left at
        // indices 2 and 8 stand at x 1.43 and -1.43, which leaves about 2.4 between their
        // surfaces. split removes the newlines, hence the one added back, and it yields an empty
        // last piece, which is passed over.
        if (k != 0 && k != 1 && k != 9 && !ring[k].empty()) rows += ring[k] + "\n";
    }
    const Outcome opened = check("opened-ring.txt", rows);
    EXPECT_EQ(opened.status, 0) << opened.output;
}

TEST_F(LevelgenProgram, CheckReportsEveryFileAndAFileItCannotRead) {
    level_files::write(dir("fine.txt"), kKill);
    // The second row is the same cube in the same place, so row 2 is the one at fault.
    level_files::write(dir("broken.txt"), kKill + "B,0.5@0.5@0.5,0@0.25@2.5,0,0;");
    const Outcome checked = runLevelgen({"--check", dir("fine.txt").string(),
                                         dir("broken.txt").string(), dir("missing.txt").string()});
    // One good file does not rescue the run. The unreadable file counts as a problem like the
    // faulty one, which makes two out of three.
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.output.find("fine.txt: ok"), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("broken.txt: row 2"), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("missing.txt: cannot read"), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("checked 3 files, 2 with problems"), std::string::npos)
        << checked.output;
}

TEST_F(LevelgenProgram, DrawsAPictureIntoACheckedLevel) {
    // Six '#' cells, three in each of the top two lines, and one 'S' in the last; the counts below
    // must match these. The dots stand for no object.
    level_files::write(dir("rocket.txt"), "#.#.#\n.###.\n.....\n..S..\n");
    const Outcome drawn = runLevelgen(
        {"--picture", dir("rocket.txt").string(), "--out", dir("out").string(), "--name", "201"});
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    // The result is read back with the test's own parser, so a file that only the generator could
    // read would fail here.
    const level_files::Level level = level_files::parse(level_files::read(dir("out") / "201.txt"));
    EXPECT_EQ(level.error, "");
    EXPECT_EQ(level.count(&level_files::Row::kill), 6);
    EXPECT_EQ(level.count(&level_files::Row::save), 1);
}

TEST_F(LevelgenProgram, RefusesAPictureThatLeavesThePlatformOrCrowdsItself) {
    struct Case {
        const char* what;
        std::string picture;
        std::vector<std::string> args;
        std::string expected;
    };
    // Each picture breaks one rule. The first two run past the platform at the default spacing;
    // the last two use --cell to set a spacing at which neighbours collide or shut in the Kill
    // object between them.
    const std::vector<Case> cases = {
        {"too wide", "############\n", {}, "outside the playable rectangle"},
        {"too long", "#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n#\n", {}, "outside"},
        {"cells closer than the cubes", "###\n", {"--cell", "0.5"}, "overlaps row 1"},
        {"Save objects that hem in a Kill object", "S#S\n", {"--cell", "0.7"}, "cannot be reached"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file. No --name is passed, so the level takes its name
        // from the picture file, which is why the message says "level bad" and the output would be
        // bad.txt in the other folder.
        level_files::write(dir("bad.txt"), c.picture);
        std::vector<std::string> args = {"--picture", dir("bad.txt").string(), "--out",
                                         dir("refused").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome refused = runLevelgen(args);
        EXPECT_EQ(refused.status, 1) << c.what << "\n" << refused.output;
        EXPECT_NE(refused.output.find("level bad (pattern picture \"bad.txt\") refused"),
                  std::string::npos)
            << c.what << "\n"
            << refused.output;
        EXPECT_NE(refused.output.find(c.expected), std::string::npos) << c.what << "\n"
                                                                      << refused.output;
        // The exit status alone would not show a level that was written first and refused
        // afterwards.
        EXPECT_FALSE(fs::exists(dir("refused") / "bad.txt"))
            << c.what << ": a refused level was written";
    }
}

TEST_F(LevelgenProgram, RejectsABadCommandLineWithoutWriting) {
    level_files::write(dir("odd.txt"), "#q#\n");
    // A valid picture, so the --name cases below can fail only because of the name.
    level_files::write(dir("rocket.txt"), "#.#\n");
    // Pairs of arguments and the text the message must contain. Two cases use odd.txt, whose
    // content is itself faulty, yet expect status 2: problems with the options have to be reported
    // ahead of problems in the picture.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "--out"},
        {{"--frobnicate"}, "unknown option"},
        {{"--seed", "twelve", "--out", dir("x").string()}, "needs a number"},
        {{"--seed"}, "needs a value"},
        {{"--only", "999", "--out", dir("x").string()}, "no level named \"999\""},
        {{"--check"}, "at least one file"},
        {{"--list", "--check", "a.txt"}, "do not go together"},
        {{"--picture", dir("odd.txt").string()}, "needs --out"},
        {{"--picture", dir("odd.txt").string(), "--out", dir("x").string(), "--cell", "-1"},
         "--cell"},
        {{"--picture", dir("rocket.txt").string(), "--out", dir("x/in").string(), "--name",
          "../escape"},
         "--name needs a plain level name"},
        {{"--picture", dir("rocket.txt").string(), "--out", dir("x").string(), "--name",
          dir("absolute").string()},
         "--name needs a plain level name"},
        {{"--picture", dir("rocket.txt").string(), "--out", dir("x").string(), "--name", ".."},
         "--name needs a plain level name"},
    };
    for (const auto& [args, expected] : cases) {
        const Outcome rejected = runLevelgen(args);
        EXPECT_EQ(rejected.status, 2) << rejected.output;
        EXPECT_NE(rejected.output.find(expected), std::string::npos) << rejected.output;
    }
    // The folder may have been made, but nothing may be in it. The exists test comes first because
    // is_empty throws on a path that is not there. With --out x/in, the name "../escape" would
    // land in x, so this catches it too.
    EXPECT_FALSE(fs::exists(dir("x")) && !fs::is_empty(dir("x")));
    // Joining an absolute path with the / operator drops the folder on its left, so such a name
    // would end up beside x instead of inside it.
    EXPECT_FALSE(fs::exists(dir("absolute.txt"))) << "an absolute --name left --out";
    EXPECT_FALSE(fs::exists(dir("x.txt"))) << "--name .. left --out";

    // Comes after the checks on x, since this run uses x as its output folder. The options are
    // fine and the picture is not, which gives status 1; line and column both count from 1, making
    // 'q' in "#q#" column 2.
    const Outcome odd =
        runLevelgen({"--picture", dir("odd.txt").string(), "--out", dir("x").string()});
    EXPECT_EQ(odd.status, 1);
    EXPECT_NE(odd.output.find("line 1 column 2: 'q' is not a picture character"), std::string::npos)
        << odd.output;

    // Folders cannot be made under /proc even by root, so this fails as wanted whichever user runs
    // the tests.
    const Outcome unwritable = runLevelgen({"--out", "/proc/velmora-levels", "--only", "1"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("cannot make the folder"), std::string::npos)
        << unwritable.output;
}

}  // namespace
