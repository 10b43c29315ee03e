#pragma once

// How the MIDI manager finds a device's ports by name. ALSA ends a port's
// name with its client and port numbers (" 20:0"), which change when the
// device is plugged in again or in another order: a name matches a listed
// one exactly, or else once that suffix is left out of both. JACK names the
// two directions of one device apart ("... capture ..." for what the
// application reads, "... playback ..." for what it sends).

#include <cctype>
#include <string>
#include <vector>

namespace OV2 {

// The name without ALSA's trailing " <client>:<port>" numbers.
inline std::string midiPortStem(const std::string& name)
{
    std::size_t i = name.size();
    const auto digitsBefore = [&](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
            --start;
        return start;
    };
    const std::size_t portStart = digitsBefore(i);
    if (portStart == i || portStart == 0 || name[portStart - 1] != ':')
        return name;
    i = portStart - 1;
    const std::size_t clientStart = digitsBefore(i);
    if (clientStart == i || clientStart == 0 || name[clientStart - 1] != ' ')
        return name;
    return name.substr(0, clientStart - 1);
}

// The index of the listed port that the name means; -1 when none.
inline int findMidiPort(const std::vector<std::string>& ports, const std::string& name)
{
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i] == name)
            return int(i);
    const std::string stem = midiPortStem(name);
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (midiPortStem(ports[i]) == stem)
            return int(i);
    return -1;
}

// The index of the output port that sends to the device whose input port has
// that name; -1 when it has none.
inline int findMidiFeedbackPort(const std::vector<std::string>& outputs, const std::string& inputName)
{
    const int same = findMidiPort(outputs, inputName);
    if (same >= 0)
        return same;
    const std::string capture = "capture";
    const std::size_t at = inputName.rfind(capture);
    if (at == std::string::npos)
        return -1;
    std::string playback = inputName;
    playback.replace(at, capture.size(), "playback");
    return findMidiPort(outputs, playback);
}

} // namespace OV2
