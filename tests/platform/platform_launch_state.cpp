/*
 * Registers the platform launch-state reset around every test during static initialisation.
 */
#include "tests/platform/platform_launch_state.h"

namespace {
[[maybe_unused]] const bool registered =
    testutil::resetAroundEveryTest(testutil::resetPlatformLaunchState);
}  // namespace
