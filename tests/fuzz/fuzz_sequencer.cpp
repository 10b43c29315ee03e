// The sequencer's records as a project gives them, every child of the root
// in turn: "grid" (a grid is built from a record without loading error,
// within the grid limits), "sequencePosition" (a valid position is a cell
// that a grid can hold) and "sequence" (its settings).

#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "app/sequences/sequencesgrid.h"

#include "tests/fuzz/xmlsupport.h"

#include <stdexcept>

namespace {

void readGrid(QXmlGet& cursor)
{
    const OV2::SequencesGridBlueprint b = OV2::SequencesGridBlueprint::readXml(cursor);
    if (!b.loadingError().isEmpty())
        return;
    OV_FUZZ_CHECK(b.size.width() <= OV2::SequencesGridLimits::maxColumns);
    OV_FUZZ_CHECK(b.size.height() <= OV2::SequencesGridLimits::maxRows);
    const OV2::SequencesGrid grid(b.id, b.size);
    OV_FUZZ_CHECK(grid.size() == b.size);
}

void readPosition(QXmlGet& cursor)
{
    const OV2::SequencePosition p = OV2::SequencePosition::readXml(cursor);
    OV_FUZZ_CHECK(p.isValid() == p.loadingError().isEmpty());
    OV2::SequenceBlueprint sequence;
    sequence.position = p;
    OV_FUZZ_CHECK(p.isValid() == sequence.loadingError().isEmpty());
    if (!p.isValid())
        return;
    OV2::SequencesGrid grid(OV2::SequencesGridID(1), QSize(1, 1));
    OV_FUZZ_CHECK(grid.placeSequence(p.coordinates, nullptr));
    OV_FUZZ_CHECK(grid.contains(p.coordinates));
    OV_FUZZ_CHECK(grid.columnCount() <= OV2::SequencesGridLimits::maxColumns);
    OV_FUZZ_CHECK(grid.rowCount() <= OV2::SequencesGridLimits::maxRows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    OV2::XmlElement root;
    if (!OV2::fuzz::parsed(OV2::fuzz::document(data, size), root))
        return 0;
    for (const OV2::XmlElement& child : root.children) {
        QXmlGet cursor(child);
        try {
            if (child.name == QLatin1String("grid"))
                readGrid(cursor);
            else if (child.name == QLatin1String("sequencePosition"))
                readPosition(cursor);
            else if (child.name == QLatin1String("sequence"))
                OV2::SequenceSettingsBlueprint::readXml(cursor);
        } catch (const std::runtime_error&) {
            // A missing element: the record is refused.
        }
    }
    return 0;
}
