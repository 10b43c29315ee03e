#pragma once

// An OSC address (compared exactly) bound to an action.

#include <QString>

#include <utility>

namespace OV2 {
namespace binding {

struct OSC
{
    float min = 0.0f;
    float max = 1.0f;
    bool forceToggle = false;
    QString address;

    OSC() = default;
    // The protocol data alone, with the protocol's default range and toggle.
    explicit OSC(QString data) : address(std::move(data)) {}
    // Learned again: range and toggle kept from the existing record.
    OSC(const OSC& from, QString data) : min(from.min), max(from.max), forceToggle(from.forceToggle), address(std::move(data)) {}
    OSC(const OSC&) = default;
    OSC& operator=(const OSC&) = default;

    bool operator==(const OSC& o) const
    {
        return min == o.min && max == o.max && forceToggle == o.forceToggle && address == o.address;
    }
    bool operator!=(const OSC& o) const { return !(*this == o); }

    // What the binding overlays and the bindings dialog show.
    QString text() const
    {
        return address;
    }
};

} // namespace binding
} // namespace OV2
