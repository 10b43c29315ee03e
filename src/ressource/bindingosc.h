#pragma once

// An OSC address (compared exactly) bound to an action.

#include "src/ressource/protocolrow.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QObject;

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

class OSCInput;
struct OSCInputTraits;
class OSCManager;

// The record's part of a saved binding.
struct OSCBindingPart
{
    std::optional<binding::OSC> osc;
};

template<>
struct ProtocolRow<binding::OSC>
{
    using Slot = OSCBindingPart;
    using Input = OSCInput;
    using Traits = OSCInputTraits;
    using Manager = OSCManager;
    static void endOtherLearning();
    static void stopLearning();
    static void connectLearned(QObject* context, std::function<void(const binding::OSC&)> learned);
    static constexpr ControllerDoorNames doors = {"GLManager::addOSCInputCallback", "GLManager::startOSCLearning",
                                                         "GLManager::setOSCBinding", "GLManager::resetOSCBinding", false, false};
    static constexpr auto part = &Slot::osc;
    static constexpr LearnProtocol protocol = LearnProtocol::OSC;
    static constexpr const char* learnColor = "#1ed760";
    static constexpr const char* xmlProperties = "bindingPropertiesOSC";
    static constexpr ControllerMonitorRow monitor = {1, "OSC"};
    static QString describeMessage(const ControllerMessage& message)
    {
        return message.address + QLatin1Char(' ') + QString::number(double(message.value), 'g', 6);
    }
    static void observeMessages(std::function<void(const ControllerMessage&)> observer);
    // A part read keeps the protocol's own default toggle (off) when the file
    // says nothing of it.
    template<class Get>
    static bool readXml(Get& reader, binding::OSC& record)
    {
        if (!reader.find(QStringLiteral("osc")))
            return false;
        record = binding::OSC(reader.getString());
        return true;
    }
    template<class Put>
    static void writeXml(Put& put, const binding::OSC& record)
    {
        put.putString(QStringLiteral("osc"), record.address);
    }
};

} // namespace OV2
