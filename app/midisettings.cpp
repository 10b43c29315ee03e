#include "app/midisettings.h"

namespace OV2 {

MidiSettings MidiSettings::read(const Settings& settings)
{
    MidiSettings input;
    input.lastUsedDevice = settings.value(lastUsedDeviceKey).toString();
    input.feedbackEnabled = settings.flag(feedbackEnabledKey);
    return input;
}

void MidiSettings::write(Settings& settings, const MidiSettings& input)
{
    settings.setValue(lastUsedDeviceKey, input.lastUsedDevice);
    settings.setValue(feedbackEnabledKey, input.feedbackEnabled);
}

} // namespace OV2
