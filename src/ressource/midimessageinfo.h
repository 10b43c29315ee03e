#pragma once

// One MIDI control as a binding names it: device port name, channel 1..16
// (0 for system messages), first data byte, and the status kind with the
// channel cleared.

#include <QMetaType>

#include <cstdint>
#include <string>

namespace OV2 {

struct MidiMessageInfo
{
    std::string device;
    int channel = 0;
    int control = 0;
    std::uint8_t msgType = 0;

    bool operator==(const MidiMessageInfo& o) const
    {
        return device == o.device && channel == o.channel && control == o.control && msgType == o.msgType;
    }
    bool operator!=(const MidiMessageInfo& o) const { return !(*this == o); }
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::MidiMessageInfo)
