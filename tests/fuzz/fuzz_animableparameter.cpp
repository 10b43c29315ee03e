// Animable parameter records, read as each of the six value types: a record
// that does not read leaves the blueprint as it was, and one that reads
// holds values of its type (its record writes without a type mismatch) and
// writes a record that reads back the same.

#include "src/ressource/animableparameterblueprint.h"

#include "tests/fuzz/xmlsupport.h"

#include <glm/glm.hpp>

#include <exception>

namespace {

OV2::AnyValue zeroOf(int type)
{
    switch (type) {
    case 0: return 0.0f;
    case 1: return glm::vec4(0.0f);
    case 2: return false;
    case 3: return 0;
    case 4: return 0u;
    default: return glm::vec2(0.0f);
    }
}

QByteArray written(const OV2::AnimableParameterBlueprint& b)
{
    try {
        return OV2::AnimableParameterBlueprint::toXml(b, QStringLiteral("p"));
    } catch (const std::exception&) {
        OV_FUZZ_CHECK(!"a value of another type than the blueprint's");
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    const QByteArray bytes = OV2::fuzz::document(data, size);
    OV2::XmlElement root;
    const bool wellFormed = OV2::fuzz::parsed(bytes, root);
    for (int type = 0; type < 6; ++type) {
        OV2::AnimableParameterBlueprint b;
        b.valueType = type;
        b.value = b.min = b.max = zeroOf(type);
        const QByteArray before = written(b);
        const bool read = OV2::AnimableParameterBlueprint::fromXml(bytes, b);
        OV_FUZZ_CHECK(!read || wellFormed);
        OV_FUZZ_CHECK(b.valueType == type);
        const QByteArray after = written(b);
        if (!read) {
            OV_FUZZ_CHECK(after == before);
            continue;
        }
        // What is written reads back as the same record.
        OV2::AnimableParameterBlueprint again;
        again.valueType = type;
        again.value = again.min = again.max = zeroOf(type);
        OV_FUZZ_CHECK(OV2::AnimableParameterBlueprint::fromXml(after, again));
        OV_FUZZ_CHECK(written(again) == after);
    }
    return 0;
}
