#pragma once

// A MIDI control (device, channel, note or controller) bound to an action.

#include "src/ressource/midimessageinfo.h"

#include <QString>

#include <utility>

namespace OV2 {
namespace binding {

struct MIDI
{
    float min = 0.0f;
    float max = 1.0f;
    bool forceToggle = true;
    MidiMessageInfo info;

    MIDI() = default;
    // The protocol data alone, with the protocol's default range and toggle.
    explicit MIDI(MidiMessageInfo data) : info(std::move(data)) {}
    // Learned again: range and toggle kept from the existing record.
    MIDI(const MIDI& from, MidiMessageInfo data) : min(from.min), max(from.max), forceToggle(from.forceToggle), info(std::move(data)) {}
    MIDI(const MIDI&) = default;
    MIDI& operator=(const MIDI&) = default;

    bool operator==(const MIDI& o) const
    {
        return min == o.min && max == o.max && forceToggle == o.forceToggle && info == o.info;
    }
    bool operator!=(const MIDI& o) const { return !(*this == o); }

    // What the binding overlays and the bindings dialog show.
    QString text() const
    {
        if (info.channel == 0 && info.control == 0)
            return QString();
        return QString::number(info.channel) + QLatin1Char('/') + QString::number(info.control);
    }
};

} // namespace binding
} // namespace OV2
