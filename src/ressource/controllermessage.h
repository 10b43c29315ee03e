#pragma once

// A message a controller protocol received, as the controller monitor keeps
// and shows it, and a protocol's row in that monitor.

#include <QString>
#include <QtGlobal>

namespace OV2 {

// MIDI fills channel, control and value; OSC the address and value; Art-Net
// the channel and value. count numbers the messages of the protocol from 1.
struct ControllerMessage
{
    QString address;
    int channel = 0;
    int control = 0;
    float value = 0.0f;
    quint64 count = 0;
};

// The monitor keeps this many protocols' messages, each at its place.
inline constexpr int MaxMonitoredProtocols = 8;

// A protocol's place in the monitor (below MaxMonitoredProtocols) and its
// name as the log gives it ("MIDI").
struct ControllerMonitorRow
{
    int place;
    const char* name;
};

} // namespace OV2
