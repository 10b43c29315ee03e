// Preset files as a preset folder gives them: the kind whose file tag the
// root names reads the body (the first effect kind reads any other root,
// to be refused). A read preset holds its record; a document past the
// XML limits is never read.

#include "app/presets/grouppreset.h"
#include "app/presets/preset.h"

#include "tests/fuzz/xmlsupport.h"

#include <memory>

namespace {

std::unique_ptr<OV2::Preset> presetFor(const QString& rootName)
{
    using OV2::PresetType;
    for (int t = 0; t < int(PresetType::Last); ++t) {
        const QString tag = OV2::presetFileTag(t);
        if (tag.isEmpty() || !rootName.startsWith(tag))
            continue;
        if (t == int(PresetType::GroupPreset))
            return std::make_unique<OV2::GroupPreset>();
        if (t == int(PresetType::GroupPropertiesPreset))
            return std::make_unique<OV2::GroupPropertiesPreset>();
        if (t <= int(PresetType::StructureEffectPreset))
            return std::make_unique<OV2::EffectPreset>(PresetType(t));
    }
    return std::make_unique<OV2::EffectPreset>(PresetType::GroupEffectsPreset);
}

bool holdsRecord(const OV2::Preset& preset)
{
    if (auto* p = dynamic_cast<const OV2::EffectPreset*>(&preset))
        return p->blueprint() != nullptr;
    if (auto* p = dynamic_cast<const OV2::GroupPreset*>(&preset))
        return p->blueprint() != nullptr;
    if (auto* p = dynamic_cast<const OV2::GroupPropertiesPreset*>(&preset))
        return p->blueprint() != nullptr;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    const QByteArray bytes = OV2::fuzz::document(data, size);
    OV2::XmlElement root;
    const bool wellFormed = OV2::fuzz::parsed(bytes, root);
    const std::unique_ptr<OV2::Preset> preset = presetFor(root.name);
    const bool read = preset->initFromDocument(bytes);
    OV_FUZZ_CHECK(!read || wellFormed);
    OV_FUZZ_CHECK(read == holdsRecord(*preset));
    return 0;
}
