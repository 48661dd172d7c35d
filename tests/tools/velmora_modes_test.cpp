// The game's own modes as people and CI run them, headless: autoplay's report and exit status,
// the autopilot's play-through into the store, and what the command line refuses (the modes
// that draw: velmora_window_modes_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tools/velmora_run.h"

namespace fs = std::filesystem;

namespace {

using velmoratest::Outcome;
using velmoratest::VelmoraModes;

TEST_F(VelmoraModes, HelpNamesTheModes) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* mode : {"--autopilot", "--autoplay", "--preview", "--watch"})
        EXPECT_NE(help.out.find(mode), std::string::npos) << mode;
}

TEST_F(VelmoraModes, RenderScaleTakesAutoOrAShareAndABadSettingFallsBackToAutomatic) {
    for (const char* bad : {"0.3", "1.5", "abc", "nan", "-1"}) {
        const Outcome o = run({"--headless", "--frames", "1", "--render-scale", bad});
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_NE(o.err.find("--render-scale needs auto or a share from 0.5 to 1"),
                  std::string::npos)
            << bad << ": " << o.err;
    }
    for (const char* good : {"0.5", "0.72", "1", "auto"})
        EXPECT_EQ(run({"--headless", "--frames", "1", "--render-scale", good}).status, 0) << good;
    const std::string prefs = (dir / "prefs.sqlite").string();
    ASSERT_EQ(run({"prefs", "set", "render_scale", "30", "--prefs", prefs}).status, 0);
    const Outcome o = run({"--headless", "--frames", "1", "--prefs", prefs});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(
        (o.out + o.err).find("render scale 0.3 is outside [0.5, 1]; choosing it automatically"),
        std::string::npos)
        << o.out << o.err;
}

TEST_F(VelmoraModes, AutoplayReportsEachLevelAndFailsWhenOneIsLost) {
    const Outcome o = run({"--autoplay", "1", "no-such-level", "4"});
    EXPECT_EQ(o.status, 1);
    const auto lines = o.lines();
    ASSERT_EQ(lines.size(), 4u) << o.out;
    EXPECT_EQ(lines[0].rfind("1 won ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "no-such-level lost 0.0 0 (no such level)");
    EXPECT_EQ(lines[2].rfind("4 won ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("autoplay: 2 of 3 won; lost: no-such-level; slowest ", 0), 0u)
        << lines[3];
    EXPECT_EQ(o.err.find("now"), std::string::npos) << "the game's chatter stays off the terminal";
}

TEST_F(VelmoraModes, AutoplayOfWinnableLevelsSucceedsAndRepeatsForTheSeed) {
    const Outcome a = run({"--autoplay", "2", "--seed", "4"});
    const Outcome b = run({"--autoplay", "2", "--seed", "4"});
    EXPECT_EQ(a.status, 0) << a.out << a.err;
    ASSERT_FALSE(a.lines().empty());
    EXPECT_EQ(a.lines()[0], b.lines()[0]);
}

TEST_F(VelmoraModes, TheAutopilotPlaysTheNormalGameIntoTheStore) {
    const std::string prefs = (dir / "prefs.sqlite").string(),
                      trace = (dir / "trace.jsonl").string();
    const Outcome o =
        run({"--headless", "--autopilot", "--frames", "2000", "--prefs", prefs, "--trace", trace});
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(R"("name":"onGameWin")"), std::string::npos);
    EXPECT_NE(text.find(R"("kind":"autopilot","name":"press","data":{"button":"next")"),
              std::string::npos);
    const Outcome level = run({"prefs", "get", "level", "--prefs", prefs});
    EXPECT_EQ(level.out, "1\n") << "the first chain is won and stored";
}

// The player switches away from the game (a scripted background line) and comes back 300
// frames later: game time stands still meanwhile and the ad SDK hears both.
TEST_F(VelmoraModes, AScriptedBackgroundHoldsGameTimeUntilTheForeground) {
    const std::string prefs = (dir / "prefs.sqlite").string(),
                      trace = (dir / "trace.jsonl").string(), input = (dir / "input.txt").string();
    std::ofstream(input) << "300 background\n600 foreground\n";
    const Outcome o = run(
        {"--headless", "--frames", "700", "--prefs", prefs, "--input", input, "--trace", trace});
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(trace);
    std::map<std::string, nlohmann::json> seen;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] == "log") seen.emplace(j["data"].get<std::string>(), j);
    }
    ASSERT_TRUE(seen.count("app: paused (in the background)")) << o.err;
    ASSERT_TRUE(seen.count("app: resumed"));
    const auto& paused = seen["app: paused (in the background)"];
    const auto& resumed = seen["app: resumed"];
    EXPECT_EQ(paused["frame"], 300);
    EXPECT_EQ(resumed["frame"], 600);
    EXPECT_NEAR(resumed["time"].get<double>(), paused["time"].get<double>(), 1e-4)
        << "no game time passed in 300 frames away";
    EXPECT_NEAR(paused["time"].get<double>(), 299 / 60.0, 0.02) << "time ran until then";
    EXPECT_TRUE(seen.count("ads: application paused: true"));
    EXPECT_TRUE(seen.count("ads: application paused: false"));
}

// The end of a bonus chain, as a long play-through reaches it: from the chain before bonus chain
// b7 (store at level 11, bonus chain 2, no advertisements), seed 10 goes on at "bonus next"
// while a swept coin is about to land, and the scene load that follows removes it before what
// it was about to hit. Run under AddressSanitizer, this is where a freed body was read.
TEST_F(VelmoraModes, TheAutopilotLoadsTheNextChainAfterABonusChain) {
    const std::string prefs = (dir / "prefs.sqlite").string(),
                      trace = (dir / "trace.jsonl").string();
    for (const auto& [key, value] :
         {std::pair{"GmNoAd", "501"}, std::pair{"level", "11"}, std::pair{"bonus_level", "2"}})
        ASSERT_EQ(run({"prefs", "set", key, value, "--prefs", prefs}).status, 0) << key;
    const Outcome o = run({"--headless", "--autopilot", "--frames", "3520", "--seed", "10",
                           "--prefs", prefs, "--trace", trace});
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(trace);
    std::vector<std::string> seen;  // the bonus chain's first level, its end, the press, the load
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["name"] == "onNewGame")
            seen.push_back("new game " + j["data"]["name"].get<std::string>());
        else if (j["name"] == "onBonusEnd")
            seen.push_back("bonus end");
        else if (j["kind"] == "autopilot" && j["name"] == "press")
            seen.push_back(j["data"]["button"]);
    }
    const auto b7 = std::find(seen.begin(), seen.end(), "new game b7");
    ASSERT_NE(b7, seen.end()) << "the bonus chain was not reached";
    ASSERT_GE(seen.end() - b7, 4);
    EXPECT_EQ(b7[1], "bonus end");
    EXPECT_EQ(b7[2], "bonus next");
    EXPECT_EQ(b7[3].rfind("new game ", 0), 0u) << "the next chain was loaded after the press";
}

// With an advertisement interval of 30 s the second level starts with an interstitial and the
// store's review sheet due together: they come one after the other (the interstitial, due first,
// then the sheet, then the promotion that waited for both), the autopilot closes each, and the
// game plays on (its time goes on past the moment they came up).
TEST_F(VelmoraModes, TheAutopilotGetsThroughAnInterstitialAndTheReviewSheetInTurn) {
    const fs::path cloud = dir / "cloud";
    fs::copy(fs::path(VELMORA_SOURCE_DIR) / "assets" / "cloud", cloud, fs::copy_options::recursive);
    std::ofstream(cloud / "adconfig" / "glimvat.json") << "30\n";
    const std::string prefs = (dir / "prefs.sqlite").string(),
                      trace = (dir / "trace.jsonl").string();
    const Outcome o =
        run({"--headless", "--autopilot", "--frames", "3000", "--seed", "7", "--cloud-url",
             "file://" + cloud.string(), "--prefs", prefs, "--trace", trace});
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(trace);
    std::vector<std::string> presses, shown;  // the autopilot's presses, the overlays' turns
    double reviewAt = -1, lastTime = 0;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        lastTime = j["time"].get<double>();
        if (j["kind"] == "ui" && j["name"] == "overlay.show") shown.push_back(j["data"]["overlay"]);
        if (j["kind"] != "autopilot" || j["name"] != "press") continue;
        presses.push_back(j["data"]["button"]);
        if (presses.back() == "review not now") reviewAt = lastTime;
    }
    const auto ad = std::find(presses.begin(), presses.end(), "ad close");
    ASSERT_NE(ad, presses.end()) << "the interstitial was never closed";
    EXPECT_NE(std::find(ad, presses.end(), "review not now"), presses.end())
        << "the review sheet did not follow the interstitial";
    const auto first = std::find(shown.begin(), shown.end(), "interstitial");
    ASSERT_NE(first, shown.end());
    // Whether a promotion comes next depends on when the cloud's records reach the main thread
    // (a worker reads them): only the interstitial and the review sheet's turns are the game's.
    ASSERT_GE(shown.end() - first, 2);
    EXPECT_EQ(first[1], "review");
    EXPECT_GT(lastTime, reviewAt + 5) << "the game's time stood still";
}

// A build made with VELMORA_ADMIN, run with --admin: after the splash a player opens the admin
// popup, types a level number and presses go, and lands in that chain with it stored.
TEST_F(VelmoraModes, TheAdminBuildJumpsToATypedLevel) {
    const std::string prefs = (dir / "prefs.sqlite").string(),
                      trace = (dir / "trace.jsonl").string(), input = (dir / "input.txt").string();
    // Pixels of the default 1080 x 2340 screen: the DEV button at the top left, then the popup's
    // level field and its go button.
    std::ofstream(input) << "300 down 110 1880\n302 up 110 1880\n"
                            "320 down 420 1685\n322 up 420 1685\n330 text 12\n340 key Return\n"
                            "350 down 870 1685\n352 up 870 1685\n";
    const fs::path admin = fs::path(VELMORA_BINARY_DIR) / "velmora-admin";
    const Outcome o = run({"--headless", "--admin", "--frames", "420", "--prefs", prefs, "--input",
                           input, "--trace", trace},
                          admin);
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(R"("popup.open","data":{"popup":"admin popup"})"), std::string::npos);
    EXPECT_NE(text.find(R"("press","data":{"button":"admin level go"})"), std::string::npos);
    // Chain 12 of the default order starts with level 23.
    EXPECT_NE(text.find(R"("onNewGame","data":{"level":0,"name":"23"})"), std::string::npos);
    EXPECT_EQ(run({"prefs", "get", "level", "--prefs", prefs}).out, "11\n");

    // Without --admin the same build hides the menu: the same taps open nothing.
    const std::string plain = (dir / "plain.sqlite").string();
    ASSERT_EQ(
        run({"--headless", "--frames", "420", "--prefs", plain, "--input", input}, admin).status,
        0);
    EXPECT_NE(run({"prefs", "get", "level", "--prefs", plain}).out, "11\n");
}

// A scripted headless run buys and selects a theme through the shop's buttons (taps at their
// pixels on the 1080 x 2340 virtual screen), and the next run starts in it.
TEST_F(VelmoraModes, AScriptedRunBuysAThemeThatTheNextRunKeeps) {
    const std::string prefs = (dir / "prefs.sqlite").string();
    const fs::path input = dir / "buy.txt", first = dir / "first.jsonl",
                   second = dir / "second.jsonl";
    ASSERT_EQ(run({"prefs", "set", "con_key", "900", "--prefs", prefs}).status, 0);
    std::ofstream(input) << "300 down 970 1880\n302 up\n"   // the shop button
                            "360 down 814 1237\n362 up\n"   // Space's price
                            "400 down 814 1237\n402 up\n"   // confirm
                            "460 down 988 1880\n462 up\n";  // close
    ASSERT_EQ(run({"--headless", "--frames", "520", "--prefs", prefs, "--input", input.string(),
                   "--trace", first.string()})
                  .status,
              0);
    auto lines = [](const fs::path& p) {
        std::vector<std::string> out;
        std::ifstream in(p);
        for (std::string l; std::getline(in, l);)
            for (const char* name : {"\"shop.open\"", "\"purchase\"", "\"theme.change\"",
                                     "\"shop.close\"", "\"theme.load\""})
                if (l.find(std::string("\"name\":") + name) != std::string::npos)
                    out.push_back(l.substr(l.find("\"name\":")));
        return out;
    };
    const std::vector<std::string> story = lines(first);
    ASSERT_EQ(story.size(), 5u);
    EXPECT_NE(story[0].find("\"theme\":0"), std::string::npos) << story[0];
    EXPECT_EQ(story[1].rfind("\"name\":\"shop.open\"", 0), 0u);
    EXPECT_NE(story[2].find("\"balance\":100"), std::string::npos) << story[2];
    EXPECT_NE(story[3].find("\"name\":\"Space\""), std::string::npos) << story[3];
    EXPECT_EQ(story[4].rfind("\"name\":\"shop.close\"", 0), 0u);
    EXPECT_EQ(run({"prefs", "get", "theme_key", "--prefs", prefs}).out, "1\n");
    EXPECT_EQ(run({"prefs", "get", "con_key", "--prefs", prefs}).out, "100\n");
    ASSERT_EQ(
        run({"--headless", "--frames", "300", "--prefs", prefs, "--trace", second.string()}).status,
        0);
    const std::vector<std::string> again = lines(second);
    ASSERT_FALSE(again.empty());
    EXPECT_NE(again[0].find("\"name\":\"Space\""), std::string::npos) << again[0];
}

TEST_F(VelmoraModes, TheCommandLineRefusesWhatNoModeKnows) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--autoplay"}, 2, "--autoplay needs one or more level names"},
        {{"--preview", "--screenshot", "x.png"}, 2, "--preview needs one or more level names"},
        {{"--preview", "1"}, 2, "--preview needs --screenshot FILE"},
        {{"--preview", "nope", "--screenshot", "x.png"}, 2, "no level named 'nope'"},
        {{"--autoplay", "1", "--preview", "2"}, 2, "cannot be combined"},
        {{"--watch"}, 2, "--watch goes with --autoplay"},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--admin"}, 2, "unknown option '--admin'"},  // only a VELMORA_ADMIN build has it
        {{"--headless", "--dt", "nan"}, 2, "--dt needs seconds"},
        {{"--headless", "--dt", "-nan"}, 2, "--dt needs seconds"},
        {{"--headless", "--dt", "inf"}, 2, "--dt needs seconds"},
        {{"--headless", "--dt", "NAN"}, 2, "--dt needs seconds"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args[0];
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args[0] << ": " << o.err;
    }
}

// Output that does not reach its file fails the run with a line saying which, never exit 0 (the
// pictures' files: velmora_window_modes_test.cpp).
TEST_F(VelmoraModes, OutputThatCannotBeWrittenFailsTheRun) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string missing = (dir / "no-such-folder" / "out").string();
    const Case cases[] = {
        {{"--headless", "--frames", "3", "--log", "/dev/full"},
         "log file '/dev/full' is incomplete"},
        {{"--headless", "--frames", "3", "--trace", "/dev/full"},
         "trace file '/dev/full' is incomplete"},
        {{"--headless", "--frames", "3", "--log", missing}, "cannot write the log file"},
        {{"--headless", "--frames", "3", "--trace", missing}, "cannot write the trace file"},
        {{"--autoplay", "1", "--log", "/dev/full"}, "log file '/dev/full' is incomplete"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 1) << c.args[3] << " " << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args[3] << ": " << o.err;
    }
}

}  // namespace
