// A harness with known faults, for the test of the replay driver itself: an
// input that starts with "CRASH" aborts, one that starts with "FAIL" is
// refused with a non-zero result, and with REPLAYCHECK_SHORT_INPUTS_CRASH set
// an input of fewer than three bytes aborts (the made inputs reach it by
// cutting a longer one). Any other input passes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 5 && std::memcmp(data, "CRASH", 5) == 0)
        std::abort();
    if (size >= 4 && std::memcmp(data, "FAIL", 4) == 0)
        return 1;
    static const bool shortInputsCrash = std::getenv("REPLAYCHECK_SHORT_INPUTS_CRASH") != nullptr;
    if (shortInputsCrash && size < 3)
        std::abort();
    return 0;
}
