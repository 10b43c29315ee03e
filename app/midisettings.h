#pragma once

// The MIDI input's stored settings: the device last chosen (its port name)
// and whether the device's lights follow the bound values.

#include "app/settings.h"

#include <QString>

namespace OV2 {

struct MidiSettings
{
    static inline const Settings::ControllerKey lastUsedDeviceKey{"midi/lastUsedDevice", QString()};
    static inline const Settings::ControllerKey feedbackEnabledKey{"midi/feedbackEnabled", true};

    QString lastUsedDevice = lastUsedDeviceKey.defaultValue.toString();
    bool feedbackEnabled = feedbackEnabledKey.defaultValue.toBool();

    bool operator==(const MidiSettings& o) const
    {
        return lastUsedDevice == o.lastUsedDevice && feedbackEnabled == o.feedbackEnabled;
    }

    static MidiSettings read(const Settings& settings);
    static void write(Settings& settings, const MidiSettings& input);
};

} // namespace OV2
