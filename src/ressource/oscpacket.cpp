/*
 * Splits a received datagram into its messages and builds the one-float datagrams sent back.
 * Decoding recurses through nested bundles and hands a message to the callback as soon as its
 * address, tags and arguments have passed the checks, so messages may already have been delivered
 * when a later element turns out broken. Failures are gathered in one Dropped passed down the
 * recursion and reported after the walk. Nothing is kept between calls.
 */
#include "src/ressource/oscpacket.h"

#include <QtEndian>

#include <cstring>

namespace OV2 {

namespace {

// The datagram itself is depth 0, so an element nested 17 deep is refused. This bounds a recursion
// whose depth the sender chooses.
constexpr int MaxDepth = 16;
constexpr int FeedbackCapacity = 1024;

// A zero-terminated string padded to 4 bytes, from `pos`; false when the end
// of the data comes first.
bool readString(const QByteArray& data, int& pos, QByteArray& out)
{
    const int end = data.indexOf('\0', pos);
    if (end < 0)
        return false;
    out = data.mid(pos, end - pos);
    // Rounds up past the terminator: a zero at index 3 gives 4, one at index 4 gives 8. Padding is
    // counted from the start of the data, so pos must be a multiple of 4 on entry. On failure pos
    // keeps its value.
    const int next = (end + 4) & ~3;
    if (next > data.size())
        return false;
    pos = next;
    return true;
}

void appendPadded(QByteArray& out, const QByteArray& text)
{
    out.append(text);
    out.append('\0');
    // Alignment is that of the whole buffer, so out must already hold a multiple of 4 bytes. A
    // text of 4 bytes takes 8, since the terminator comes first.
    while (out.size() % 4)
        out.append('\0');
}

void appendBigEndian(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// Whether the argument bytes hold every argument the type tags announce.
// Past a tag this reader does not know, the rest cannot be sized and is
// taken as it is.
bool argumentsFit(const QByteArray& tags, const QByteArray& arguments)
{
    int pos = 0;
    const int size = arguments.size();
    for (const char tag : tags) {
        switch (tag) {
        case 'i': case 'f': case 'c': case 'r': case 'm':
            pos += 4;
            break;
        case 'h': case 't': case 'd':
            pos += 8;
            break;
        case 'T': case 'F': case 'N': case 'I': case '[': case ']':
            break;
        case 's': case 'S': {
            QByteArray text;
            if (pos >= size || !readString(arguments, pos, text))
                return false;
            break;
        }
        case 'b': {
            if (pos + 4 > size)
                return false;
            const qint32 length = qFromBigEndian<qint32>(arguments.constData() + pos);
            // Compared by subtraction: adding a huge length to pos could overflow.
            if (length < 0 || length > size - pos - 4)
                return false;
            // A blob of 5 bytes advances 4 + 8 = 12; padding that is missing is caught by the
            // check after the switch.
            pos += 4 + ((length + 3) & ~3);
            break;
        }
        default:
            return true;
        }
        if (pos > size)
            return false;
    }
    return true;
}

// The elements of one datagram dropped as malformed: counted, so that a
// bundle of thousands of broken elements is reported once.
struct Dropped
{
    int count = 0;
    QString first;

    // Returns false so that a caller can record the error and fail in one statement.
    bool add(const QString& text)
    {
        if (count++ == 0)
            first = text;
        return false;
    }
};

bool decodeElement(const QByteArray& data, int depth, const std::function<void(const OSCPacket::Message&)>& onMessage,
                   Dropped& dropped)
{
    if (depth > MaxDepth)
        return dropped.add(QStringLiteral("Bundles nested too deeply"));
    // 8 bytes of name and 8 of time tag. A shorter bundle is handled as a message and dropped, as
    // it does not start with '/'.
    if (data.size() >= 16 && std::memcmp(data.constData(), "#bundle\0", 8) == 0) {
        int pos = 16; // the time tag is read past: every message acts at once
        bool any = false;
        while (pos < data.size()) {
            // A broken element ends the bundle; what came before it stands.
            if (pos + 4 > data.size())
                return dropped.add(QStringLiteral("Bundle element size runs past the end")) || any;
            const qint32 size = qFromBigEndian<qint32>(data.constData() + pos);
            pos += 4;
            if (size < 0 || size > data.size() - pos)
                return dropped.add(QStringLiteral("Bundle element runs past the end of its bundle")) || any;
            // Bad content does not stop the loop: the size is known, so the next element can still
            // be found. Only a bad size ends it. A size of 0 is dropped as a malformed address.
            any |= decodeElement(data.mid(pos, size), depth + 1, onMessage, dropped);
            pos += size;
        }
        return any;
    }
    OSCPacket::Message message;
    int pos = 0;
    QByteArray address;
    if (data.isEmpty() || data.at(0) != '/' || !readString(data, pos, address))
        return dropped.add(QStringLiteral("Malformed address"));
    message.address = QString::fromUtf8(address);
    QByteArray tags;
    if (pos >= data.size() || !readString(data, pos, tags))
        return dropped.add(QStringLiteral("Missing type tag string"));
    if (!tags.startsWith(','))
        return dropped.add(QStringLiteral("Tag string doesn't start with ','"));
    message.typeTags = tags.mid(1);
    message.arguments = data.mid(pos);
    if (!argumentsFit(message.typeTags, message.arguments))
        return dropped.add(QStringLiteral("Arguments run past the end of the message"));
    onMessage(message);
    return true;
}

} // namespace

// On failure out is left untouched. A lone 'T' carries no bytes and so counts as no argument.
bool OSCPacket::Message::firstFloat(float& out, QString& error) const
{
    if (typeTags.isEmpty() || arguments.size() < 4) {
        error = QStringLiteral("Message has no argument");
        return false;
    }
    const char tag = typeTags.at(0);
    if (tag == 'f') {
        const quint32 bits = qFromBigEndian<quint32>(arguments.constData());
        std::memcpy(&out, &bits, 4);
        return true;
    }
    if (tag == 'i') {
        // Integers beyond 24 bits are rounded: 16777217 becomes 16777216.
        out = float(qFromBigEndian<qint32>(arguments.constData()));
        return true;
    }
    error = QStringLiteral("Cannot convert argument to float");
    return false;
}

bool OSCPacket::decode(const QByteArray& data, const std::function<void(const Message&)>& onMessage,
                       const std::function<void(const QString&)>& onError)
{
    Dropped dropped;
    const bool any = decodeElement(data, 0, onMessage, dropped);
    if (dropped.count > 0 && onError) {
        if (dropped.count == 1)
            onError(dropped.first);
        else
            onError(QStringLiteral("%1 malformed elements, the first: %2").arg(dropped.count).arg(dropped.first));
    }
    // True as soon as one message was delivered, even if other elements were dropped.
    return any;
}

QByteArray OSCPacket::floatMessage(const QString& address, float value)
{
    QByteArray out;
    appendPadded(out, address.toUtf8());
    appendPadded(out, QByteArrayLiteral(",f"));
    quint32 bits = 0;
    std::memcpy(&bits, &value, 4);
    appendBigEndian(out, bits);
    return out;
}

QByteArray OSCPacket::feedbackBundle(const QString& address, float value)
{
    const QByteArray element = floatMessage(address, value);
    // The length 8 takes in the literal's own terminator.
    QByteArray out("#bundle", 8);
    out.append(QByteArray(8, '\0'));
    appendBigEndian(out, quint32(element.size()));
    out.append(element);
    // The header and size field take 20 bytes, leaving 1004 for the element, hence an address of
    // at most 995 UTF-8 bytes.
    if (out.size() > FeedbackCapacity)
        return QByteArray();
    return out;
}

} // namespace OV2
