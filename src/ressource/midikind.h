#pragma once

// The kind of a MIDI message: the status with the channel cleared (a note-on
// of velocity 0 counts as a note-off), or the whole status from 0xF0 up.

#include <cstdint>
#include <vector>

namespace OV2 {

inline std::uint8_t midiMessageKind(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return 0;
    const std::uint8_t status = bytes[0];
    if (status >= 0xF0)
        return status;
    const std::uint8_t kind = status & 0xF0;
    if (kind == 0x90 && bytes.size() >= 3 && bytes[2] == 0)
        return 0x80;
    return kind;
}

} // namespace OV2
