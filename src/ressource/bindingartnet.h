#pragma once

// An Art-Net DMX channel (0..511 in the configured universe) bound to an action.

#include <QString>

#include <utility>

namespace OV2 {
namespace binding {

struct Artnet
{
    float min = 0.0f;
    float max = 1.0f;
    bool forceToggle = true;
    int channel = -1;

    Artnet() = default;
    // The protocol data alone, with the protocol's default range and toggle.
    explicit Artnet(int data) : channel(std::move(data)) {}
    // Learned again: range and toggle kept from the existing record.
    Artnet(const Artnet& from, int data) : min(from.min), max(from.max), forceToggle(from.forceToggle), channel(std::move(data)) {}
    Artnet(const Artnet&) = default;
    Artnet& operator=(const Artnet&) = default;

    bool operator==(const Artnet& o) const
    {
        return min == o.min && max == o.max && forceToggle == o.forceToggle && channel == o.channel;
    }
    bool operator!=(const Artnet& o) const { return !(*this == o); }

    // What the binding overlays and the bindings dialog show.
    QString text() const
    {
        if (*this == Artnet())
            return QString();
        // Channels are shown 1-based.
        return QString::number(channel + 1);
    }
};

} // namespace binding
} // namespace OV2
