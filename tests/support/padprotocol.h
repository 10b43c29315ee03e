#pragma once

// A protocol the program does not have, made as a new protocol is: its
// binding record (a numbered pad), the record's part of a saved binding and
// its row, and the program's list with it added.

#include "src/ressource/binding.h"
#include "src/ressource/controllerprotocols.h"

#include <QString>

#include <optional>

namespace OV2 {
namespace binding {

struct Pad
{
    float min = 0.0f;
    float max = 1.0f;
    bool forceToggle = true;
    int pad = -1;

    bool operator==(const Pad& o) const
    {
        return min == o.min && max == o.max && forceToggle == o.forceToggle && pad == o.pad;
    }
    bool operator!=(const Pad& o) const { return !(*this == o); }
    QString text() const { return pad < 0 ? QString() : QStringLiteral("Pad %1").arg(pad); }
};

} // namespace binding

struct PadBindingPart
{
    std::optional<binding::Pad> pad;
};

template<>
struct ProtocolRow<binding::Pad>
{
    using Slot = PadBindingPart;
    static constexpr auto part = &Slot::pad;
    static constexpr LearnProtocol protocol = LearnProtocol(4);
    static constexpr const char* learnColor = "#ff8800";
    static constexpr const char* xmlProperties = "bindingPropertiesPad";
    template<class Get>
    static bool readXml(Get& reader, binding::Pad& record)
    {
        if (!reader.find(QStringLiteral("pad")))
            return false;
        record.pad = reader.getInt(-1);
        return true;
    }
    template<class Put>
    static void writeXml(Put& put, const binding::Pad& record)
    {
        put.putInt(QStringLiteral("pad"), record.pad);
    }
};

namespace test {
using ProtocolsWithPad = ControllerProtocolList::With<binding::Pad>;
using PadBinding = BindingOf<ProtocolsWithPad>;
} // namespace test

} // namespace OV2
