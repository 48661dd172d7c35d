/*
 * Reads level text into rows and runs the generator as a child process, so that a test can compare
 * files byte by byte or count what they hold. Text from read goes to parse, which cuts it at ';'
 * into rows, then at ',' and '@' into fields, and reports the first fault in Level::error instead
 * of throwing. runLevelgen goes through the shell and returns exit status and output as one
 * Outcome. The build has to define VELMORA_SOURCE_DIR and VELMORA_BINARY_DIR. No state is kept
 * between calls.
 */
#pragma once
// Test-side reading of level files and running of velmora-levelgen, written apart from the
// generator's own reader so that the two check each other.
#include <sys/wait.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/level_space.h"

namespace level_files {

struct Row {
    char shape = 'B';
    std::array<float, 3> scale{};
    std::array<float, 3> position{};
    float angle = 0;
    std::string kind;

    bool kill() const { return kind == "0"; }
    bool save() const { return kind == "1"; }
    bool coin() const { return kind == "2"; }
    // Save objects and any kind other than "0" or "2" count here, because parse accepts any
    // non-empty kind.
    bool avoided() const { return !kill() && !coin(); }
    float x() const { return position[0]; }
    float z() const { return position[2]; }
    // A circle that holds the ground outline at any turn.
    float footprint() const {
        if (shape == 'X') return 0.5f * level_space::propSize;
        const float half = 0.5f * std::max(scale[0], scale[2]);
        // Other shapes use half the diagonal of a square on the longer side: a 0.5 by 0.5 box
        // gives 0.25 * 1.414, about 0.354, where a sphere gives 0.25.
        return shape == 'S' || shape == 'C' ? half : half * std::sqrt(2.0f);
    }
};

struct Level {
    // After a fault this still holds the rows read before it, so look at error before relying on a
    // count.
    std::vector<Row> rows;
    std::string error;  // empty when every row read cleanly

    int count(bool (Row::*is)() const) const {
        int n = 0;
        for (const Row& r : rows) n += (r.*is)() ? 1 : 0;
        return n;
    }
};

inline std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string piece; std::getline(in, piece, sep);) out.push_back(piece);
    // getline yields no piece after a final separator; adding it makes "a,b," three pieces, and
    // parse can then always drop the last one.
    if (!s.empty() && s.back() == sep) out.push_back("");
    return out;
}

// The whole trimmed text must be the number: "0.5x" and "" both give nullopt.
inline std::optional<float> number(const std::string& text) {
    const std::string t = trim(text);
    float v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

inline Level parse(const std::string& text) {
    Level level;
    if (trim(text).empty() || trim(text).back() != ';') {
        level.error = "does not end with ';'";
        return level;
    }
    std::vector<std::string> rows = split(text, ';');
    // The text ends in ';' apart from white space, so the last piece is blank and is no row.
    rows.pop_back();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Counts from 1 and includes blank pieces, which are skipped but still take a number.
        const std::string where = "row " + std::to_string(i + 1) + ": ";
        if (trim(rows[i]).empty()) continue;
        const std::vector<std::string> f = split(rows[i], ',');
        if (f.size() != 5) {
            level.error = where + std::to_string(f.size()) + " fields";
            return level;
        }
        Row row;
        const std::string shape = trim(f[0]);
        if (shape.size() != 1 || std::string("BSCPX").find(shape[0]) == std::string::npos) {
            level.error = where + "shape " + shape;
            return level;
        }
        row.shape = shape[0];
        for (int field = 1; field <= 2; ++field) {
            const std::vector<std::string> parts = split(f[field], '@');
            if (parts.size() != 3) {
                level.error =
                    where + "field " + std::to_string(field + 1) + " is not three numbers";
                return level;
            }
            for (int k = 0; k < 3; ++k) {
                const auto v = number(parts[k]);
                if (!v) {
                    level.error = where + "'" + parts[k] + "' is not a number";
                    return level;
                }
                (field == 1 ? row.scale : row.position)[k] = *v;
            }
        }
        const auto angle = number(f[3]);
        row.kind = trim(f[4]);
        if (!angle || row.kind.empty()) {
            level.error = where + "angle or kind";
            return level;
        }
        row.angle = *angle;
        level.rows.push_back(row);
    }
    return level;
}

// Binary mode keeps line endings as they are for byte comparisons; a file that cannot be opened
// reads as empty text.
inline std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::filesystem::path shippedDir() {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "assets" / "Levels";
}
inline std::filesystem::path program() {
    return std::filesystem::path(VELMORA_BINARY_DIR) / "velmora-levelgen";
}

struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

/// Runs velmora-levelgen with the given arguments (each quoted for the shell).
inline Outcome runLevelgen(const std::vector<std::string>& args) {
    std::string command = "'" + program().string() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1";
    Outcome result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    // Drains the pipe to its end before pclose waits for the program to finish.
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    // pclose returns a packed wait status, so exit code 2 must be unpacked; an end by signal
    // becomes -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace level_files
