// Group records as project files, presets and the clipboard hold them: a
// "group" root reads as a whole group, any other as a group's effects. Only
// a document inside the XML limits gives a record.

#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsblueprint.h"

#include "tests/fuzz/xmlsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    const QByteArray bytes = OV2::fuzz::document(data, size);
    OV2::XmlElement root;
    const bool wellFormed = OV2::fuzz::parsed(bytes, root);
    bool read;
    if (root.name == QLatin1String("group"))
        read = OV2::GroupContentBlueprint::fromXml(bytes) != nullptr;
    else
        read = OV2::GroupEffectsBlueprint::fromXml(bytes) != nullptr;
    OV_FUZZ_CHECK(!read || wellFormed);
    return 0;
}
