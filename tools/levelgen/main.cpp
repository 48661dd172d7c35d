// velmora-levelgen: writes the game's level files, checks level files, and turns a designer's
// drawing into a level. Run with --help for the modes.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levelgen/level_checker.h"
#include "tools/levelgen/level_generator.h"

namespace fs = std::filesystem;
using namespace levelgen;

namespace {

constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

const char* const kHelp = R"(velmora-levelgen: makes and checks Velmora's level files.

  velmora-levelgen --out DIR [--seed K] [--only NAME]...
      Writes DIR/NAME.txt for every level the game ships (1 to 200, b1 to b19), or only the
      named ones. The same seed gives the same files, byte for byte; the shipped set is made
      with the default seed, 1. A level whose pattern breaks a rule is refused: nothing is
      written for it, the problem is named, and the exit status is 1.
  velmora-levelgen --list [--seed K]
      Prints each level's chain, family, pattern and object counts without writing anything.
  velmora-levelgen --check FILE...
      Checks level files, generated or hand-made, and names every faulty row: the five fields,
      numbers, shape letters, each object standing on the platform inside its playable
      rectangle, no two overlapping, Kill objects small enough for the hole, and every Kill
      object reachable by the hole without taking in a Save object or obstacle. A file named
      bNUMBER.txt is checked as a bonus level (only Kill objects and coins).
  velmora-levelgen --picture FILE --out DIR [--name NAME] [--cell M] [--size M]
      Turns a drawing into a level: one line of characters per row of cubes, first line at the
      far end of the platform. '#' Kill cube, 'o' Kill sphere, 'c' Kill cylinder, 'p' Kill
      pyramid, 'S' Save sphere, 'x' obstacle cube, '$' coin, '.' or space empty. Cells are
      --cell level units apart (default 0.7), objects --size units (default 0.45). The level is
      checked like any other and named after the file unless --name is given (a plain name:
      the level is always written into --out).
  velmora-levelgen --help
      This text.

Exit status: 0 done, 1 a level refused or a check failed, 2 the command line was wrong.
)";

// The mode is not stored but follows from what is filled: list, check or picture, and with none of
// them the levels are written to out.
struct Options {
    uint64_t seed = LevelGenerator::defaultSeed;
    std::string out;
    std::vector<std::string> only;
    std::vector<std::string> check;
    std::string picture;
    std::string name;
    float cell = 0.7f;
    float size = 0.45f;
    bool list = false;
    bool help = false;
};

// Not derived from std::exception, so only the handler around parseOptions in main catches it.
// Throwing it from later code would slip past the general handler there.
struct UsageError {
    std::string message;
};

// The whole text must be used up: "7x" stops at the x and is refused, as are an empty text, a
// leading blank and a number too large for T.
template <typename T>
T parseValue(const std::string& option, const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError{option + " needs a number, not \"" + text + "\""};
    }
    return value;
}

// A level's file is NAME.txt inside --out: a name that names a folder (or leaves it) is refused.
bool isPlainName(const std::string& name) {
    // The NUL test matters because system file calls end a path at its first NUL, so the file
    // opened would not be the one named.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// --only and --check add up when repeated, while the other value options keep the last one given.
// Rules that involve several options wait until the loop is over, so their order on the command
// line does not matter.
Options parseOptions(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the value it returns, so the loop next looks at the word after it. arg
        // still refers to the option itself, which the error messages rely on.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--seed") {
            options.seed = parseValue<uint64_t>(arg, value());
        } else if (arg == "--out") {
            options.out = value();
        } else if (arg == "--only") {
            options.only.push_back(value());
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--check") {
            // Takes every word up to the next one that starts with "--", so `--check a.txt b.txt`
            // reads two files. A file whose name starts that way can be given as ./--name.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                options.check.push_back(args[++i]);
            if (options.check.empty()) throw UsageError{"--check needs at least one file"};
        } else if (arg == "--picture") {
            options.picture = value();
        } else if (arg == "--name") {
            options.name = value();
            if (!isPlainName(options.name))
                throw UsageError{"--name needs a plain level name, not \"" + options.name +
                                 "\" (no folders: the level goes into --out)"};
        } else if (arg == "--cell") {
            options.cell = parseValue<float>(arg, value());
            // Stated as a negated range so that "nan" is refused too: from_chars accepts it, and
            // each comparison with it is false. Testing for <= 0 or >= 10 would let it through.
            if (!(options.cell > 0.0f && options.cell < 10.0f))
                throw UsageError{"--cell must lie between 0 and 10 units"};
        } else if (arg == "--size") {
            options.size = parseValue<float>(arg, value());
            if (!(options.size > 0.0f && options.size < 3.0f))
                throw UsageError{"--size must lie between 0 and 3 units"};
        } else {
            throw UsageError{"unknown option \"" + arg + "\""};
        }
    }
    // Writing the shipped levels counts as no mode, so a sum of 0 is valid and a sum above 1 is a
    // conflict.
    const int modes = (options.list ? 1 : 0) + (!options.check.empty() ? 1 : 0) +
                      (!options.picture.empty() ? 1 : 0);
    if (modes > 1) throw UsageError{"--list, --check and --picture do not go together"};
    // --list and --check write no files and so need no folder, and --help must work on its own.
    if (!options.help && modes == 0 && options.out.empty())
        throw UsageError{"say where to write the levels with --out DIR"};
    if (!options.picture.empty() && options.out.empty())
        throw UsageError{"--picture needs --out DIR"};
    return options;
}

// Returns false when the path is not a regular file or cannot be opened. An empty file is read as
// an empty text and left to the caller to judge.
bool readFile(const std::string& path, std::string& text) {
    std::error_code error;
    // A folder is turned away here, since on some platforms it can be opened as a stream and fails
    // only when read.
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

bool writeLevel(const fs::path& dir, const std::string& name, const std::string& text) {
    // Tested here although --name was tested while parsing, because a name may also come from the
    // stem of a picture's path.
    if (!isPlainName(name)) {
        std::cerr << "velmora-levelgen: \"" << name << "\" is not a plain level name\n";
        return false;
    }
    const fs::path path = dir / (name + ".txt");
    // Binary mode keeps each line break a single byte on every platform, which the promise of
    // identical files needs. An existing level of that name is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may reach the disk only on closing, so a full disk can show up this late. The
    // state is therefore tested after close, not after the write.
    out.close();
    if (!out) {
        std::cerr << "velmora-levelgen: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

bool makeDirectory(const std::string& dir) {
    std::error_code error;
    // The return value is ignored because it is false also for a folder that already exists; the
    // error code and the test for a folder decide instead.
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        std::cerr << "velmora-levelgen: cannot make the folder " << dir << ": " << error.message()
                  << "\n";
        return false;
    }
    return true;
}

// A refused level or a failed write is counted and the run goes on, so one bad pattern does not
// hold back the others. In list mode nothing is written, but refusals still decide the exit
// status.
int generateLevels(const Options& options) {
    const LevelGenerator generator(options.seed);
    // --only narrows --list in the same way as it narrows writing.
    const std::vector<std::string>& names =
        options.only.empty() ? LevelCatalogue::levelNames() : options.only;
    if (!options.list && !makeDirectory(options.out)) return kExitProblem;
    int refused = 0;
    int written = 0;
    for (const std::string& name : names) {
        try {
            const GeneratedLevel level = generator.generate(name);
            if (options.list) {
                // The chain is held counting from 0 and shown from 1, so a stored 0 prints as 1.
                std::printf(
                    "%-5s chain %3d%s  %-12s kills %2d  saves %2d  obstacles %2d  coins %2d  %s\n",
                    name.c_str(), level.brief.chain + 1, level.brief.inOrder ? " " : "*",
                    familyInfo(level.brief.family).name, level.kills, level.saves, level.obstacles,
                    level.coins, level.pattern.c_str());
            } else if (writeLevel(options.out, name, level.text)) {
                ++written;
            } else {
                ++refused;
            }
        } catch (const std::invalid_argument& error) {
            std::cerr << "velmora-levelgen: " << error.what() << "\n";
            // An unknown name ends the run at once, and levels written before it stay on disk:
            // `--only 1 --only zz` writes 1.txt and then exits with 2.
            return kExitUsage;
        } catch (const LevelRefused& error) {
            std::cerr << "velmora-levelgen: " << error.what() << "\n";
            ++refused;
        }
    }
    if (options.list) {
        std::printf(
            "(chain: the chain of the default order that first plays the level; * not in the "
            "order)\n");
    } else {
        // The cast matches %llu, since uint64_t is a different type on different platforms.
        std::printf("wrote %d level%s to %s (seed %llu)\n", written, written == 1 ? "" : "s",
                    options.out.c_str(), static_cast<unsigned long long>(options.seed));
    }
    return refused == 0 ? 0 : kExitProblem;
}

// An unreadable file counts as faulty and the rest are still checked. Findings go to standard
// output because they are this mode's result, whereas the other modes send their errors to
// standard error.
int checkFiles(const Options& options) {
    int faulty = 0;
    for (const std::string& path : options.check) {
        std::string text;
        if (!readFile(path, text)) {
            std::cout << path << ": cannot read the file\n";
            ++faulty;
            continue;
        }
        // Folder and extension are dropped before the kind is judged, so levels/b3.txt is judged
        // as b3.
        const std::string name = fs::path(path).stem().string();
        const LevelKind kind = LevelChecker::kindOfName(name);
        const std::vector<Problem> problems = LevelChecker::checkText(text, kind);
        if (problems.empty()) {
            // checkText returns only problems, so the text is parsed again to have objects to
            // count for the summary.
            const ParsedLevel parsed = LevelText::parse(text);
            int kills = 0, saves = 0, coins = 0, others = 0;
            for (const LevelObject& o : parsed.objects) {
                if (o.isKill()) {
                    ++kills;
                } else if (o.isSave()) {
                    ++saves;
                } else if (o.isCoin()) {
                    ++coins;
                } else {
                    ++others;
                }
            }
            std::cout << path << ": ok (" << kills << " Kill, " << saves << " Save, " << others
                      << " obstacles, " << coins << " coins"
                      << (kind == LevelKind::bonus ? ", bonus" : "") << ")\n";
            continue;
        }
        ++faulty;
        for (const Problem& problem : problems) {
            // Row 0 stands for the whole file, so such a problem gets no row prefix.
            std::cout << path << ": "
                      << (problem.row > 0 ? "row " + std::to_string(problem.row) + ": " : "")
                      << problem.message << "\n";
        }
    }
    std::cout << "checked " << options.check.size() << " file"
              << (options.check.size() == 1 ? "" : "s") << ", " << faulty << " with problems\n";
    return faulty == 0 ? 0 : kExitProblem;
}

// The drawing is read and tested, then built and checked, and only then is the folder made. A
// refused drawing so leaves nothing on disk.
int drawPicture(const Options& options) {
    std::string text;
    if (!readFile(options.picture, text)) {
        std::cerr << "velmora-levelgen: cannot read the picture " << options.picture << "\n";
        return kExitProblem;
    }
    Bitmap picture;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline removes only the '\n', so the '\r' of a file with Windows line ends would
        // otherwise be refused as a picture character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (size_t column = 0; column < line.size(); ++column) {
            if (std::string_view("#ocpSx$. ").find(line[column]) == std::string_view::npos) {
                // Each earlier line has already been added to the picture, so its size plus one is
                // the number of the current line.
                std::cerr << "velmora-levelgen: picture " << options.picture << " line "
                          << picture.size() + 1 << " column " << column + 1 << ": '" << line[column]
                          << "' is not a picture character\n";
                return kExitProblem;
            }
        }
        picture.push_back(line);
    }
    // Only empty lines at the bottom are dropped; those above or between the drawn ones stay and
    // keep their place as rows. A drawing of nothing but blanks ends up empty and is refused
    // below.
    while (!picture.empty() && picture.back().find_first_not_of(". ") == std::string::npos)
        picture.pop_back();
    if (picture.empty()) {
        std::cerr << "velmora-levelgen: picture " << options.picture << " draws nothing\n";
        return kExitProblem;
    }
    // heart.txt gives the level name "heart". The name also decides whether bonus rules apply, so
    // it affects the check and not just the file written.
    const std::string name =
        options.name.empty() ? fs::path(options.picture).stem().string() : options.name;
    try {
        const GeneratedLevel level =
            LevelGenerator::fromPicture(name, picture, options.cell, options.size,
                                        fs::path(options.picture).filename().string());
        // The order matters: writeLevel is tried only once the folder exists, and both print their
        // own error.
        if (!makeDirectory(options.out) || !writeLevel(options.out, name, level.text))
            return kExitProblem;
        std::printf("wrote %s/%s.txt (%d Kill, %d Save, %d obstacles, %d coins)\n",
                    options.out.c_str(), name.c_str(), level.kills, level.saves, level.obstacles,
                    level.coins);
        return 0;
    } catch (const LevelRefused& error) {
        std::cerr << "velmora-levelgen: " << error.what() << "\n";
        return kExitProblem;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "velmora-levelgen: " << error.message << " (see --help)\n";
        return kExitUsage;
    }
    // Comes after the whole command line has been parsed, so an unknown option beside --help is
    // still a usage error.
    if (options.help) {
        std::cout << kHelp;
        return 0;
    }
    // Catches what the modes do not handle themselves, such as a filesystem error or a family
    // without a table entry, and turns it into a message and status 1 instead of an abort.
    try {
        // parseOptions lets at most one mode through, so the order of these tests decides nothing.
        // generateLevels serves both --list and writing.
        if (!options.check.empty()) return checkFiles(options);
        if (!options.picture.empty()) return drawPicture(options);
        return generateLevels(options);
    } catch (const std::exception& error) {
        std::cerr << "velmora-levelgen: " << error.what() << "\n";
        return kExitProblem;
    }
}
