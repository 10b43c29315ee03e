// Pass size expressions alone: any text ends quickly (libFuzzer's timeout
// tells a loop or a deep recursion) and gives an int without casting out of
// range.

#include "src/tools/isfparser.h"

#include "tests/fuzz/fuzzsupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    if (size < 2)
        return 0;
    // Two bytes choose the rendering size, the rest is the expression.
    const double width = 1.0 + 16.0 * data[0];
    const double height = 1.0 + 16.0 * data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const int first = OV2::ISFParser::evaluateSizeExpression(text, width, height, -7);
    OV_FUZZ_CHECK(first == OV2::ISFParser::evaluateSizeExpression(text, width, height, -7));
    return 0;
}
