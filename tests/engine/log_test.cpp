// The log writes every line escaped: text from outside (a record's name, an address, a stored
// string) can neither act on a terminal nor split a line, in the log file, to listeners and in
// the trace, which stays one JSON object a line.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/trace.h"

namespace {

const std::string Forged = "\x1b[2J\x1b[31mRED\nwarning: forged line";

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool hasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

TEST(LogEscaping, ControlCharactersAndBrokenUtf8AreWrittenAsEscapes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain text, [brackets] & 100%", "plain text, [brackets] & 100%"},
        {Forged, "\\x1b[2J\\x1b[31mRED\\nwarning: forged line"},
        {"a\rb\tc\x7f"
         "d",
         "a\\rb\\tc\\x7fd"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xae"},
        {"csi \xc2\x9b"
         "2J",
         "csi \\xc2\\x9b2J"},  // U+009B, the one-byte CSI
        {"nbsp \xc2\xa0.", "nbsp \xc2\xa0."},
        {"cut \xe2\x9c", "cut \\xe2\\x9c"},
        {"lone \x9b"
         "2J",
         "lone \\x9b2J"},
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(engine::Log::escaped(c.in), c.out);
    }
}

TEST(LogEscaping, AForgedNameStaysOneLineInTheFileTheListenersAndTheTrace) {
    engine::Engine engine;
    const auto dir = std::filesystem::temp_directory_path() / "velmora-log-test";
    std::filesystem::create_directories(dir);
    const std::string logPath = (dir / "log.txt").string(),
                      tracePath = (dir / "trace.jsonl").string();
    std::filesystem::remove(logPath);
    ASSERT_TRUE(engine::Log::setFile(logPath));
    ASSERT_TRUE(engine::Trace::open(tracePath));
    {
        engine::LogCapture capture;
        engine::Log::setEchoToStderr(false);
        engine::Log::info(fmt::format("cross-promotion: showing {}", Forged));
        engine::Log::setEchoToStderr(true);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_FALSE(hasControl(capture.lines()[0])) << capture.lines()[0];
    }
    ASSERT_TRUE(engine::Trace::close());
    ASSERT_TRUE(engine::Log::closeFile());

    const auto logged = fileLines(logPath);
    ASSERT_EQ(logged.size(), 1u) << "no forged second line";
    EXPECT_EQ(logged[0], "cross-promotion: showing " + engine::Log::escaped(Forged));
    EXPECT_FALSE(hasControl(logged[0]));

    const auto traced = fileLines(tracePath);
    ASSERT_EQ(traced.size(), 1u);
    const auto entry = nlohmann::json::parse(traced[0], nullptr, false);
    ASSERT_TRUE(entry.is_object()) << traced[0];
    EXPECT_EQ(entry["kind"], "log");
    EXPECT_EQ(entry["data"], logged[0]);
}

// Trace data is outside text too: it is serialised as JSON, whose escapes keep it one line,
// and bytes that are not UTF-8 do not break the line.
TEST(LogEscaping, TraceDataFromOutsideKeepsEachLineValidJson) {
    engine::Engine engine;
    const auto path =
        (std::filesystem::temp_directory_path() / "velmora-trace-test.jsonl").string();
    ASSERT_TRUE(engine::Trace::open(path));
    engine::Trace::emit("promo", "shown", {{"name", Forged}});
    engine::Trace::emit("promo", "shown", {{"name", "bad \xff\xfe utf-8"}});
    ASSERT_TRUE(engine::Trace::close());
    const auto lines = fileLines(path);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) {
        EXPECT_FALSE(hasControl(l)) << l;
        EXPECT_FALSE(nlohmann::json::parse(l, nullptr, false).is_discarded()) << l;
    }
    EXPECT_EQ(nlohmann::json::parse(lines[0])["data"]["name"], Forged);
}

}  // namespace
