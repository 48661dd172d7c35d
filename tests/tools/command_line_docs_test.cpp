// The reference in docs/ that the program prints: it cannot drift from the option table and the
// keys the game reads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Standard output of `velmora ARGS`.
std::string velmora(const std::string& args) {
    // The path is quoted for the shell but `args` is not, so the shell splits it: "prefs keys
    // --prefs :memory:" arrives as four arguments.
    const std::string command =
        "'" + (fs::path(VELMORA_BINARY_DIR) / "velmora").string() + "' " + args + " 2>/dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    // An EXPECT, since ASSERT needs a void function; the output collected so far is still
    // returned.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// A file that cannot be opened gives an empty string, so the comparisons below fail instead of
// throwing.
std::string doc(const char* name) {
    std::ifstream in(fs::path(VELMORA_SOURCE_DIR) / "docs" / name);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CommandLineDocs, TheReferenceIsWhatTheOptionTablePrints) {
    const std::string printed = velmora("--help-markdown");
    // Without this guard, a missing document and an empty output would compare equal.
    ASSERT_NE(printed.find("--wait-ms N"), std::string::npos) << printed;
    EXPECT_EQ(doc("command-line.md"), printed)
        << "docs/command-line.md is not what the option table prints: run "
           "build/velmora --help-markdown > docs/command-line.md";
    // Every option --help lists has its entry, the admin build's --admin included.
    std::istringstream help(velmora("--help"));
    for (std::string line; std::getline(help, line);)
        if (line.rfind("  --", 0) == 0) {
            // The synopsis ends at the next double space: "  --wait-ms N  text" gives "--wait-ms
            // N". With no second gap the count is huge and substr takes the rest of the line.
            const std::string synopsis = line.substr(2, line.find("  ", 2) - 2);
            EXPECT_NE(printed.find("- `" + synopsis + "`"), std::string::npos) << synopsis;
        }
    EXPECT_NE(printed.find("- `--admin`"), std::string::npos);
}

TEST(CommandLineDocs, TheStoreKeysAreTheOnesTheGameReads) {
    const std::string keys = velmora("prefs keys --prefs :memory:");
    ASSERT_NE(keys.find("con_key"), std::string::npos) << keys;
    // The fences are part of the search, so the block must hold exactly this list, with no line
    // more or less.
    EXPECT_NE(doc("store.md").find("```\n" + keys + "```\n"), std::string::npos)
        << "docs/store.md does not hold the list `velmora prefs keys` prints";
}

}  // namespace
