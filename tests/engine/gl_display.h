#pragma once
// Tests that need a display: a GL context of their own, or the game in a window. Without one they
// are skipped on a developer's machine, but fail where a display is required (.ci/run sets
// VELMORA_REQUIRE_DISPLAY=1), since ctest counts a skip as a pass. A file that includes this
// header gets the ctest label gl on its test suites (tests/CMakeLists.txt), which sets
// VELMORA_GL_TEST=1 for them: where a display is required, a test that opens one without the
// label fails too, so that no GL test runs with the leak checker on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace testutil {

inline bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

inline bool displayRequired() {
    return envSet("VELMORA_REQUIRE_DISPLAY");
}

inline bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

/// Why a test with (or without) its display cannot go on; empty when it can.
inline std::string displayShortfall(bool available) {
    if (!available) return "no display or no OpenGL ES 3.0 context (run the tests under xvfb-run)";
    if (displayRequired() && !envSet("VELMORA_GL_TEST"))
        return "this test needs a display but has not the ctest label gl: include "
               "tests/engine/gl_display.h in its file";
    return "";
}

}  // namespace testutil

/// Goes on when `available` (the context opened, DISPLAY is set); else skips the test, or fails
/// it where a display is required.
#define VELMORA_NEEDS_DISPLAY(available)                                                    \
    switch (0)                                                                              \
    case 0:                                                                                 \
    default:                                                                                \
        if (const std::string velmora_shortfall_ = ::testutil::displayShortfall(available); \
            velmora_shortfall_.empty()) {                                                   \
        } else if (::testutil::displayRequired())                                           \
            GTEST_FAIL() << velmora_shortfall_;                                             \
        else                                                                                \
            GTEST_SKIP() << velmora_shortfall_
