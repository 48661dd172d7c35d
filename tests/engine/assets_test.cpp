// Text assets stay inside the assets folder.
#include "engine/assets/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::Assets;

TEST(AssetsTest, PathsThatCouldLeaveTheFolderAreRefused) {
    struct Case {
        std::string path;
        bool safe;
    };
    // Two dots are refused only as a whole path segment, which is why "a..b" passes. The string
    // with the embedded zero needs its explicit length of 7, or it would be cut to "Lev" and test
    // something else.
    const Case cases[] = {{"Levels/1", true},    {"Levels/b12", true},
                          {"", false},           {"/etc/passwd", false},
                          {"../secret", false},  {"Levels/../../x", false},
                          {"Levels\\1", false},  {std::string("Lev\0els", 7), false},
                          {"Levels/./1", false}, {"Levels/..", false},
                          {"a..b", true}};
    for (const auto& c : cases) EXPECT_EQ(Assets::isSafePath(c.path), c.safe) << c.path;
}

TEST(AssetsTest, LoadsByNameWithOrWithoutTheTextExtension) {
    const fs::path root = fs::temp_directory_path() / "velmora-assets-test";
    fs::create_directories(root / "Levels");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // loaded.
    std::ofstream(root / "Levels" / "7.txt") << "B,1@1@1,0@0@0,0,0;";
    std::ofstream(root / "outside.txt") << "x";
    Assets::setRoot((root).string());
    EXPECT_EQ(Assets::loadText("Levels/7").value_or(""), "B,1@1@1,0@0@0,0,0;");
    EXPECT_EQ(Assets::loadText("Levels/7.txt").value_or(""), "B,1@1@1,0@0@0,0,0;");
    // A missing file gives an empty result.
    EXPECT_FALSE(Assets::loadText("Levels/8"));
    // With the root moved down to Levels, "../outside" names a file that really exists, so the
    // empty result must come from the path check and not from a missing file.
    Assets::setRoot((root / "Levels").string());
    EXPECT_FALSE(Assets::loadText("../outside")) << "refused, not read";
    fs::remove_all(root);
}
