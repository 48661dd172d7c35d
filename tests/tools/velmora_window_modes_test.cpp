// The game's modes that draw, in a window of the display: the preview picture of a level or a
// sheet of them, watching the autoplayer, the windowed game without a sound device, and the
// pictures' files that cannot be written.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/gl_display.h"
#include "tests/tools/velmora_run.h"

namespace fs = std::filesystem;

namespace {

using velmoratest::Outcome;

class VelmoraWindowModes : public velmoratest::VelmoraModes {};

TEST_F(VelmoraWindowModes, PreviewDrawsOneLevelOrASheetOfThem) {
    VELMORA_NEEDS_DISPLAY(testutil::hasDisplay());
    const fs::path one = dir / "one.png", sheet = dir / "sheet.png";
    ASSERT_EQ(
        run({"--preview", "37", "--screenshot", one.string(), "--width", "180", "--height", "390"})
            .status,
        0);
    ASSERT_EQ(run({"--preview", "1", "2", "--screenshot", sheet.string(), "--width", "180",
                   "--height", "390"})
                  .status,
              0);
    // Width and height from the PNG header.
    auto size = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::array<unsigned char, 24> h{};
        in.read(reinterpret_cast<char*>(h.data()), h.size());
        auto be = [&](int at) {
            return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
        };
        return std::pair(be(16), be(20));
    };
    EXPECT_EQ(size(one), std::pair(180, 390));
    EXPECT_EQ(size(sheet), std::pair(2 * 180 + 3 * 16, 390 + 2 * 16))
        << "side by side, with a gap round each";
}

// The five themes side by side: the scenery above the platform (under the caption, which names
// the theme) differs plainly between every two of them.
TEST_F(VelmoraWindowModes, PreviewDrawsALevelInEachThemeAndTheThemesLookApart) {
    VELMORA_NEEDS_DISPLAY(testutil::hasDisplay());
    const fs::path sheet = dir / "themes.png";
    const int w = 180, h = 390, gap = 16;
    ASSERT_EQ(run({"--preview", "12", "--theme", "Default", "Space", "Candy", "Ancient", "City",
                   "--screenshot", sheet.string(), "--width", std::to_string(w), "--height",
                   std::to_string(h)})
                  .status,
              0);
    int sw = 0, sh = 0, channels = 0;
    unsigned char* px = stbi_load(sheet.c_str(), &sw, &sh, &channels, 3);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(sw, 5 * w + 6 * gap) << "the five themes in one row";
    // The band between the caption and the platform's far end, in each panel.
    auto at = [&](int panel, int x, int y) {
        return &px[(std::size_t(gap + y) * std::size_t(sw) +
                    std::size_t(gap + panel * (w + gap) + x)) *
                   3];
    };
    const int top = h / 10, bottom = int(float(h) * 0.22f);
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            double diff = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        diff += std::abs(int(at(a, x, y)[c]) - int(at(b, x, y)[c]));
            diff /= double((bottom - top) * w * 3);
            EXPECT_GT(diff, 25) << "themes " << a << " and " << b << " look alike";
        }
    stbi_image_free(px);
    EXPECT_NE(run({"--preview", "12", "--theme", "Volcano", "--screenshot", sheet.string()}).status,
              0);
    EXPECT_NE(run({"--autoplay", "12", "--theme", "Space"}).status, 0)
        << "--theme goes with --preview";
}

// Watching plays the named levels one after another in one window (two tiny levels that the
// autoplayer clears at once, from a private assets folder, so the test runs in seconds).
TEST_F(VelmoraWindowModes, WatchingPlaysEveryLevelInOneWindow) {
    VELMORA_NEEDS_DISPLAY(testutil::hasDisplay());
    fs::create_directories(dir / "assets" / "Levels");
    for (const char* name : {"a", "b"})
        std::ofstream(dir / "assets" / "Levels" / (std::string(name) + ".txt"))
            << "S,0.4@0.4@0.4,0@0.2@-1.6,0,0;";
    const fs::path trace = dir / "trace.jsonl";
    ::setenv("VELMORA_ASSETS", (dir / "assets").c_str(), 1);
    const Outcome o = run({"--autoplay", "a", "b", "--watch", "--width", "180", "--height", "390",
                           "--trace", trace.string()});
    ::unsetenv("VELMORA_ASSETS");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    const std::vector<std::string> lines = o.lines();
    ASSERT_GE(lines.size(), 3u) << o.out;
    EXPECT_EQ(lines[0].rfind("a won ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("b won ", 0), 0u) << lines[1];
    int windows = 0;
    std::ifstream in(trace);
    for (std::string l; std::getline(in, l);)
        if (l.find("\"window: ") != std::string::npos && l.find("video") != std::string::npos)
            ++windows;
    EXPECT_EQ(windows, 1) << "one window for both levels";
}

TEST_F(VelmoraWindowModes, WithNoAudioDeviceTheWindowedGameStartsAndPlaysSilently) {
    VELMORA_NEEDS_DISPLAY(testutil::hasDisplay());
    const std::string log = (dir / "log.txt").string(), trace = (dir / "trace.jsonl").string();
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const Outcome o = run({"--frames", "240", "--width", "270", "--height", "585", "--prefs",
                           (dir / "prefs.sqlite").string(), "--log", log, "--trace", trace});
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(log);
    int soundLines = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("sound:") != std::string::npos) {
            ++soundLines;
            EXPECT_NE(line.find("no audio device"), std::string::npos) << line;
        }
    EXPECT_EQ(soundLines, 1) << "one line says the game plays silently";
    // The game went on to its menu and asked for its music all the same.
    std::ifstream events(trace);
    bool menu = false, music = false;
    for (std::string line; std::getline(events, line);) {
        menu = menu || (line.find("\"scene\"") != std::string::npos &&
                        line.find("\"Game\"") != std::string::npos);
        music = music || line.find("\"music.menu\"") != std::string::npos;
    }
    EXPECT_TRUE(menu);
    EXPECT_TRUE(music);
}

TEST_F(VelmoraWindowModes, PicturesThatCannotBeWrittenFailTheRun) {
    VELMORA_NEEDS_DISPLAY(testutil::hasDisplay());
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string missing = (dir / "no-such-folder" / "out").string();
    const Case cases[] = {
        {{"--preview", "1", "--screenshot", "/dev/full", "--width", "90", "--height", "195"},
         "cannot write '/dev/full'"},
        {{"--preview", "1", "--screenshot", missing, "--width", "90", "--height", "195"},
         "cannot write"},
        {{"--screenshot", "/dev/full", "--frames", "3", "--width", "90", "--height", "195"},
         "the screenshot '/dev/full' was not written"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 1) << c.args[3] << " " << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args[3] << ": " << o.err;
    }
}

}  // namespace
