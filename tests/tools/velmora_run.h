#pragma once
// Runs of the velmora program for the tests of its modes: each with the test's own folder (its
// default store is there: one game runs per store, and tests run side by side).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velmoratest {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
};

class VelmoraModes : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        ASSERT_TRUE(fs::exists(program()))
            << program() << " is missing: build the velmora target first";
        dir = fs::temp_directory_path() /
              ("velmora-modes-test-" + std::to_string(std::random_device()()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    static fs::path program() { return fs::path(VELMORA_BINARY_DIR) / "velmora"; }

    // Runs velmora with the arguments (each quoted for the shell), standard output and error apart.
    // Its default store is the test's own: one game runs per store, and tests run side by side.
    Outcome run(const std::vector<std::string>& args, const fs::path& prog = program()) const {
        std::string command =
            "XDG_DATA_HOME='" + (dir / "data").string() + "' '" + prog.string() + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " 2>'" + (dir / "stderr").string() + "'";
        Outcome o;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return o;
        std::array<char, 4096> buffer{};
        for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            o.out.append(buffer.data(), n);
        const int status = pclose(pipe);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(dir / "stderr");
        o.err.assign(std::istreambuf_iterator<char>(err), {});
        return o;
    }
};

}  // namespace velmoratest
