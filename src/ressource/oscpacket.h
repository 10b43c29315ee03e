#pragma once

// OSC 1.0 packets as the OSC manager reads and writes them: messages and
// (nested) bundles in, one-float bundles out. Every read is bounds-checked:
// a packet whose data runs out before a field ends is reported, never read
// past its end.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace OV2 {

class OSCPacket
{
public:
    struct Message
    {
        QString address;
        QByteArray typeTags; // without the leading ','
        QByteArray arguments; // the raw argument bytes
        // The first argument as a float ('f' or 'i'); false with an error
        // text for another type or no argument.
        bool firstFloat(float& out, QString& error) const;
    };

    // Decodes one datagram; every message found (bundles in order, nested
    // ones too) goes to `onMessage`. Elements dropped as malformed are
    // reported to `onError` once per datagram: the one text, or their count
    // and the first text. Returns false when nothing could be read.
    static bool decode(const QByteArray& data, const std::function<void(const Message&)>& onMessage,
                       const std::function<void(const QString&)>& onError = {});

    // "#bundle", a zero time tag, one element: address, ",f", the value.
    // Empty when it would not fit in 1024 bytes.
    static QByteArray feedbackBundle(const QString& address, float value);
    // A plain message with one float (what controllers send).
    static QByteArray floatMessage(const QString& address, float value);
};

} // namespace OV2
