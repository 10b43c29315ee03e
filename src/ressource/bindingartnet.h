#pragma once

// An Art-Net DMX channel (0..511 in the configured universe) bound to an action.

#include "src/ressource/protocolrow.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QObject;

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

class ArtnetInput;
struct ArtnetInputTraits;
class ArtnetManager;

// The record's part of a saved binding.
struct ArtnetBindingPart
{
    std::optional<binding::Artnet> artnet;
};

template<>
struct ProtocolRow<binding::Artnet>
{
    using Slot = ArtnetBindingPart;
    using Input = ArtnetInput;
    using Traits = ArtnetInputTraits;
    using Manager = ArtnetManager;
    static void endOtherLearning();
    static void stopLearning();
    static void connectLearned(QObject* context, std::function<void(const binding::Artnet&)> learned);
    static constexpr ControllerDoorNames doors = {"GLManager::addArtnetInputCallback", "GLManager::startArtnetLearning",
                                                         "GLManager::setArtnetBinding", "GLManager::resetArtnetBinding", false, true};
    static constexpr auto part = &Slot::artnet;
    static constexpr LearnProtocol protocol = LearnProtocol::Artnet;
    static constexpr const char* learnColor = "#c25c9b";
    static constexpr const char* xmlProperties = "bindingPropertiesArtnet";
    static constexpr ControllerMonitorRow monitor = {2, "Art-Net"};
    static QString describeMessage(const ControllerMessage& message)
    {
        // Channels are shown from 1, as lighting desks number them.
        return QStringLiteral("Channel %1, value %2").arg(message.channel + 1).arg(int(message.value));
    }
    static void observeMessages(std::function<void(const ControllerMessage&)> observer);
    template<class Get>
    static bool readXml(Get& reader, binding::Artnet& record)
    {
        if (!reader.find(QStringLiteral("artnet")))
            return false;
        record.channel = reader.getInt(0);
        return true;
    }
    template<class Put>
    static void writeXml(Put& put, const binding::Artnet& record)
    {
        put.putInt(QStringLiteral("artnet"), record.channel);
    }
};

} // namespace OV2
