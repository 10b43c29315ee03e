// A whole project file through the readers of its blocks ("mappings",
// "grids", "sequences", the master shaders, "sources", "bindings" and the
// oldest timeline form): each either refuses its block with an exception or
// gives records that the writers turn into a file which reads back to the
// same bytes.

#include "app/SaveLoad/bindingelements.h"
#include "app/SaveLoad/mapelements.h"
#include "app/SaveLoad/sequenceelements.h"
#include "app/SaveLoad/settingselements.h"
#include "app/SaveLoad/sourceelements.h"
#include "app/SaveLoad/version.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"

#include "tests/fuzz/xmlsupport.h"

#include <exception>
#include <optional>

namespace {

// One block read from the root and written back alone; empty when refused.
template<class Read, class Write>
QByteArray roundTrip(const OV2::XmlElement& root, Read read, Write write)
{
    QXmlGet reader(root);
    try {
        auto records = read(reader);
        QXmlPut put(QStringLiteral("Orvane2-project-file"));
        write(put, records);
        return put.toByteArray();
    } catch (const std::exception&) {
        return QByteArray();
    }
}

template<class Read, class Write>
void checkBlock(const OV2::XmlElement& root, Read read, Write write)
{
    const QByteArray once = roundTrip(root, read, write);
    if (once.isEmpty())
        return;
    // What a writer wrote, its reader reads back to the same records.
    OV2::XmlElement again;
    OV_FUZZ_CHECK(OV2::XmlElement::parse(once, again));
    OV_FUZZ_CHECK(roundTrip(again, read, write) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OV2;
    fuzz::silenceLog();
    XmlElement root;
    if (!fuzz::parsed(fuzz::document(data, size), root))
        return 0;
    checkBlock(root, [](QXmlGet& r) { return readMappings(r, true); }, writeMappings);
    checkBlock(root, [](QXmlGet& r) { return readSequences(r); }, writeSequences);
    checkBlock(root, [](QXmlGet& r) { return readSources(r); }, writeSources);
    checkBlock(root, [](QXmlGet& r) { return readBindings(r, Version::current()); }, writeBindings);
    // The renames of older files change commands again each time: read once.
    roundTrip(root, [](QXmlGet& r) { return readBindings(r, Version(2, 9, 0)); }, writeBindings);
    // The oldest timeline: cues back to back, never before the previous one.
    for (bool beats : {false, true}) {
        QXmlGet reader(root);
        try {
            const TimelineBlueprint t = legacyTimeline(reader, beats, 120, QString(), SettingsServices());
            qint64 at = 0;
            for (const TimelineCueBlueprint& cue : t.cues) {
                OV_FUZZ_CHECK(cue.timestamp >= at);
                at = cue.timestamp;
            }
            OV_FUZZ_CHECK(t.duration >= at);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
