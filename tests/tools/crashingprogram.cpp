// A program that crashes through a null pointer, two calls deep, once the
// test crash dumps are installed: run-isolated.sh's test reads the frames
// it prints for it.
#include "support/testcrashdumps.h"

namespace {

volatile int* volatile g_nowhere = nullptr;

__attribute__((noinline)) void writeThroughNull(int value)
{
    *g_nowhere = value; // the crash
}

__attribute__((noinline)) void crashTwoCallsDeep(int value)
{
    writeThroughNull(value + 1);
    g_nowhere = nullptr;
}

} // namespace

int main()
{
    OV2::test::installTestCrashDumps();
    crashTwoCallsDeep(41);
    return 0;
}
