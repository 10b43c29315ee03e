#pragma once

// Crash dumps of test programs. installTestCrashDumps() installs the crash
// dump layer into "crash-dumps" under ORVANE_TEST_ROOT (set by
// run-isolated.sh, which prints the dumps of a program that failed), and
// installs it again before each test after a test of the layer itself took
// it away or moved it. Nothing happens without ORVANE_TEST_ROOT, or in an
// address or thread sanitizer build, whose own report of a fatal signal
// (with its frames) the layer's handler would take the place of. Call it
// once, before RUN_ALL_TESTS().

namespace OV2::test {

void installTestCrashDumps();

} // namespace OV2::test
