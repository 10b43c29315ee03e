/*
 * Pairs the data of a MIDI binding with the traits row that lets generic binding code work on it
 * without naming MIDI. The templated commands take the record type as their parameter and look up
 * ProtocolRow of that type for check names and flags. The same row converts the record to and from
 * XML, and its readXml and writeXml must agree on element names.
 */
#pragma once

// A MIDI control (device, channel, note or controller) bound to an action.

#include "src/ressource/midimessageinfo.h"
#include "src/ressource/protocolrow.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace OV2 {
namespace binding {

struct MIDI
{
    float min = 0.0f;
    float max = 1.0f;
    // On by default for MIDI, whereas binding::OSC starts with it off.
    bool forceToggle = true;
    MidiMessageInfo info;

    MIDI() = default;
    // The protocol data alone, with the protocol's default range and toggle.
    explicit MIDI(MidiMessageInfo data) : info(std::move(data)) {}
    // Learned again: range and toggle kept from the existing record.
    MIDI(const MIDI& from, MidiMessageInfo data) : min(from.min), max(from.max), forceToggle(from.forceToggle), info(std::move(data)) {}
    MIDI(const MIDI&) = default;
    MIDI& operator=(const MIDI&) = default;

    // The floats are compared exactly, so even a tiny change of range makes two records differ.
    bool operator==(const MIDI& o) const
    {
        return min == o.min && max == o.max && forceToggle == o.forceToggle && info == o.info;
    }
    bool operator!=(const MIDI& o) const { return !(*this == o); }

    // What the binding overlays and the bindings dialog show.
    QString text() const
    {
        // Channel 0 together with control 0 counts as nothing to show, whatever the device. One
        // zero alone is still shown: channel 0, control 7 gives "0/7".
        if (info.channel == 0 && info.control == 0)
            return QString();
        return QString::number(info.channel) + QLatin1Char('/') + QString::number(info.control);
    }
};

} // namespace binding

class MidiInput;
struct MidiInputTraits;
class MidiManager;

// The record's part of a saved binding.
struct MIDIBindingPart
{
    std::optional<binding::MIDI> midi;
};

template<>
struct ProtocolRow<binding::MIDI>
{
    using Slot = MIDIBindingPart;
    using Input = MidiInput;
    using Traits = MidiInputTraits;
    using Manager = MidiManager;
    static void endOtherLearning();
    static void stopLearning();
    static void connectLearned(QObject* context, std::function<void(const binding::MIDI&)> learned);
    // The check messages of the controller commands report these names. The flags decide whether
    // starting to learn and setting a binding demand a ressource that exists or merely an id that
    // is not null.
    static constexpr ControllerDoorNames doors = {"GLManager::addMidiInputCallback", "GLManager::startMidiLearning",
                                                         "GLManager::setMidiBinding", "GLManager::resetMidiBinding", false, true};
    // A pointer to member, so generic code can reach the record inside a Slot without knowing the
    // field's name.
    static constexpr auto part = &Slot::midi;
    static constexpr LearnProtocol protocol = LearnProtocol::Midi;
    static constexpr const char* learnColor = "#942ee3";
    static constexpr const char* xmlProperties = "bindingPropertiesMidi";
    static constexpr ControllerMonitorRow monitor = {0, "MIDI"};
    static QString describeMessage(const ControllerMessage& message)
    {
        return QStringLiteral("Channel %1, note or control %2, value %3")
            .arg(message.channel)
            .arg(message.control)
            .arg(int(message.value));
    }
    static void observeMessages(std::function<void(const ControllerMessage&)> observer);
    // Throws std::runtime_error when the device, channel or control is missing.
    template<class Get>
    static bool readXml(Get& reader, binding::MIDI& record)
    {
        // Without a midi element the record stays untouched and false is returned.
        if (!reader.findAndDescend(QStringLiteral("midi")))
            return false;
        reader.findOrThrow(QStringLiteral("device"));
        record.info.device = reader.getString().toStdString();
        reader.findOrThrow(QStringLiteral("channel"));
        record.info.channel = reader.getInt(0);
        reader.findOrThrow(QStringLiteral("control"));
        record.info.control = reader.getInt(0);
        // Optional, unlike the three above: when absent, the record keeps the type it came with.
        // The mask keeps the low byte, so 400 is stored as 144.
        if (reader.find(QStringLiteral("msgType")))
            record.info.msgType = std::uint8_t(reader.getInt(0) & 0xff);
        reader.rise();
        return true;
    }
    template<class Put>
    static void writeXml(Put& put, const binding::MIDI& record)
    {
        // Range and toggle are not part of this element, and readXml does not look for them here
        // either.
        put.descend(QStringLiteral("midi"));
        put.putString(QStringLiteral("device"), QString::fromStdString(record.info.device));
        put.putInt(QStringLiteral("channel"), record.info.channel);
        put.putInt(QStringLiteral("control"), record.info.control);
        put.putInt(QStringLiteral("msgType"), int(record.info.msgType));
        put.rise();
    }
};

} // namespace OV2
