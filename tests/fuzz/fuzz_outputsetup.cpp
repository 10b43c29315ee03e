// Output set-up records as a project's "settings" holds them: a record that
// reads has a positive canvas size and a screen grid within the set-up
// dialog's range, and a damaged one stops with the reader's error, not a
// crash.

#include "app/outputs/outputsetupblueprint.h"

#include "tests/fuzz/xmlsupport.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    OV2::XmlElement root;
    if (!OV2::fuzz::parsed(OV2::fuzz::document(data, size), root))
        return 0;
    try {
        QXmlGet cursor(root);
        const OV2::OutputSetupBlueprint b = OV2::OutputSetupBlueprint::readXml(cursor);
        OV_FUZZ_CHECK(b.canvasWidth > 0 && b.canvasHeight > 0);
        // The grid is the dialog's range, or 0 x 0 (never opened).
        constexpr int most = OV2::OutputSetupBlueprint::maxGridSide;
        OV_FUZZ_CHECK((b.screenRows == 0 && b.screenColumns == 0)
                      || (b.screenRows >= 1 && b.screenRows <= most && b.screenColumns >= 1 && b.screenColumns <= most));
    } catch (const std::runtime_error&) {
        // A missing element: the loader reports the record as damaged.
    }
    return 0;
}
