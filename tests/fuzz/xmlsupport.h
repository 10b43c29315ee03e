#pragma once

// What the XML harnesses share: the input as a document, and the check that
// a reader accepted nothing the document limits refuse.

#include "src/ressource/qxmlputget.h"

#include "tests/fuzz/fuzzsupport.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace OV2::fuzz {

inline QByteArray document(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// The root of a document inside the limits; false for any other.
inline bool parsed(const QByteArray& bytes, XmlElement& root)
{
    const bool inside = XmlLimits::documentError(bytes).isEmpty();
    const bool read = XmlElement::parse(bytes, root);
    OV_FUZZ_CHECK(read == inside);
    return read;
}

} // namespace OV2::fuzz
