/*
 * Initialising one constant registers the engine's launch-state reset around every test.
 */
#include "tests/engine/launch_state.h"

namespace {
[[maybe_unused]] const bool registered =
    testutil::resetAroundEveryTest(testutil::resetEngineLaunchState);
}  // namespace
