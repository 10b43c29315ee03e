/*
 * Turns a call into the flat bytes of a datagram and back. Writing goes through encodeInto(),
 * which the plain and signed encoders share; reading goes through decode(), which decodeSigned()
 * runs on the front part of the datagram once the size and the code have passed. Both directions
 * depend on one table, whose positions equal the index of the active Value alternative, so the
 * table and the variant must change together. No state is kept between calls.
 */
#include "netsync/datagram.h"

#include <QMessageAuthenticationCode>

#include <cstring>
#include <type_traits>

namespace netsync {

namespace {

// In the order of the alternatives of Value.
struct TagInfo
{
    const char* tag;
    int width;
};
constexpr TagInfo tags[] = {
    {"ool>(void)", 1},
    {"har>(void)", 1},
    {"hort>(void)", 2},
    {"nt>(void)", 4},
    {"ong>(void)", 4},
    {"_int64>(void)", 8},
    {"nsigned char>(void)", 1},
    {"nsigned short>(void)", 2},
    {"nsigned int>(void)", 4},
    {"nsigned long>(void)", 4},
    {"nsigned __int64>(void)", 8},
    {"loat>(void)", 4},
    {"ouble>(void)", 8},
    {"lass std::array<char,64>>(void)", 64},
};
// Catches a missing or surplus row, but not two rows in the wrong order: a swap would compile and
// give values the wrong tag and width.
static_assert(sizeof(tags) / sizeof(tags[0]) == std::variant_size_v<Value>);

constexpr int tagFieldSize = 64;
constexpr int headerSize = 72;

// Writes the low `width` bytes, lowest first, whatever the byte order of the host: 0x0102 with
// width 2 gives 02 01. The width must not exceed the 8-byte buffer.
void appendLE(QByteArray& out, std::uint64_t bits, int width)
{
    char bytes[8];
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    out.append(bytes, width);
}

std::uint64_t readLE(const char* p, int width)
{
    std::uint64_t bits = 0;
    // The cast to unsigned char comes before the widening; where char is signed, a byte of 0xFF
    // would otherwise extend its sign over all higher bytes.
    for (int i = 0; i < width; ++i)
        bits |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return bits;
}

template <class T>
std::uint64_t bitsOf(const T& v)
{
    if constexpr (std::is_same_v<T, Long> || std::is_same_v<T, ULong>)
        return static_cast<std::uint32_t>(v.value);
    else if constexpr (std::is_same_v<T, float>) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    } else if constexpr (std::is_same_v<T, double>) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    } else if constexpr (std::is_same_v<T, bool>)
        return v ? 1 : 0;
    else
        return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
}

// Maps a runtime index to a compile-time type: each instantiation compares one position and passes
// on to the next, and the one past the last alternative returns false. The caller must have
// checked that the value's full width is readable at p.
template <std::size_t I>
bool valueFrom(std::size_t index, const char* p, Value& out)
{
    if constexpr (I < std::variant_size_v<Value>) {
        if (index != I)
            return valueFrom<I + 1>(index, p, out);
        using T = std::variant_alternative_t<I, Value>;
        if constexpr (std::is_same_v<T, Identifier>) {
            Identifier id;
            std::memcpy(id.data(), p, id.size());
            out = id;
        } else {
            const std::uint64_t bits = readLE(p, tags[I].width);
            if constexpr (std::is_same_v<T, bool>) {
                if (bits > 1)
                    return false;
                out = bits == 1;
            } else if constexpr (std::is_same_v<T, Long> || std::is_same_v<T, ULong>) {
                T v;
                // Goes through 32 bits first, so FF FF FF FF becomes -1 in a Long and 4294967295
                // in a ULong.
                v.value = static_cast<decltype(v.value)>(static_cast<std::uint32_t>(bits));
                out = v;
            } else if constexpr (std::is_same_v<T, float>) {
                const auto b = static_cast<std::uint32_t>(bits);
                float f;
                std::memcpy(&f, &b, 4);
                out = f;
            } else if constexpr (std::is_same_v<T, double>) {
                double d;
                std::memcpy(&d, &bits, 8);
                out = d;
            } else {
                out = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
            }
        }
        return true;
    } else {
        return false;
    }
}

int tagIndex(const char* field)
{
    // The tag text ends at the first zero byte; the rest of the field must
    // be zero too, so two spellings never name one tag.
    const void* zero = std::memchr(field, 0, tagFieldSize);
    // A field filled with 64 non-zero bytes is refused, so a tag has at most 63 bytes.
    if (!zero)
        return -1;
    const auto length = static_cast<const char*>(zero) - field;
    for (int i = int(length); i < tagFieldSize; ++i)
        if (field[i] != 0)
            return -1;
    // Equal lengths are required before the bytes are compared, so a mere prefix of a tag does not
    // match and memcmp stays inside the table's text.
    for (std::size_t i = 0; i < std::size(tags); ++i)
        if (std::strlen(tags[i].tag) == std::size_t(length) && std::memcmp(tags[i].tag, field, length) == 0)
            return int(i);
    return -1;
}

QByteArray mac(const QByteArray& key, const char* data, int size)
{
    // fromRawData wraps the bytes without copying them; they need to live only until the hash
    // returns.
    return QMessageAuthenticationCode::hash(QByteArray::fromRawData(data, size), key, QCryptographicHash::Sha256);
}

// Constant time, so a forger learns nothing from how fast a code is refused.
bool sameBytes(const char* a, const char* b, int size)
{
    unsigned char diff = 0;
    for (int i = 0; i < size; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

FunctionKey makeFunctionKey(const QString& name)
{
    FunctionKey key {};
    const QByteArray utf8 = name.toUtf8();
    // The cut counts bytes, not characters: after 63 ASCII letters, a two-byte character keeps
    // just its first byte. Shorter names leave the zeros set above in place.
    std::memcpy(key.data(), utf8.constData(), std::min<std::size_t>(key.size(), std::size_t(utf8.size())));
    return key;
}

QString keyToString(const FunctionKey& key)
{
    // A name that fills all 64 bytes has no terminator, so the array size then serves as the
    // length.
    const void* zero = std::memchr(key.data(), 0, key.size());
    const auto length = zero ? static_cast<const char*>(zero) - key.data() : qsizetype(key.size());
    return QString::fromUtf8(key.data(), int(length));
}

Identifier makeIdentifier(const QString& text) { return makeFunctionKey(text); }

const char* tagOf(const Value& value) { return tags[value.index()].tag; }
int widthOf(const Value& value) { return tags[value.index()].width; }

void encodeInto(QByteArray& out, const FunctionKey& key, std::int64_t targetMicros, const Value* args,
                std::size_t count)
{
    static constexpr char zeros[tagFieldSize] = {};
    // resize(0) keeps the reserved capacity, which clear() would release.
    out.resize(0);
    out.append(key.data(), int(key.size()));
    appendLE(out, static_cast<std::uint64_t>(targetMicros), 8);
    for (const Value* arg = args; arg != args + count; ++arg) {
        const TagInfo& info = tags[arg->index()];
        const int length = int(std::strlen(info.tag));
        out.append(info.tag, length);
        // Pads the tag to its fixed field; tagIndex() refuses a field with anything but zeros
        // after the text.
        out.append(zeros, tagFieldSize - length);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, Identifier>)
                    out.append(v.data(), int(v.size()));
                else
                    appendLE(out, bitsOf(v), info.width);
            },
            *arg);
    }
}

void encodeSignedInto(QByteArray& out, const FunctionKey& callKey, std::int64_t targetMicros, const Value* args,
                      std::size_t count, const Identifier& sender, const QByteArray& key, std::uint64_t counter)
{
    encodeInto(out, callKey, targetMicros, args, count);
    out.append(sender.data(), int(sender.size()));
    if (!key.isEmpty()) {
        appendLE(out, counter, counterSize);
        // The code is computed before append() changes the array, so it covers the call, the
        // sender and the counter, but not itself.
        out.append(mac(key, out.constData(), out.size()));
    }
}

QByteArray encode(const Call& call)
{
    QByteArray out;
    // An upper bound: an identifier is the widest value, so 128 bytes are reserved per argument,
    // although a bool takes 65.
    out.reserve(headerSize + int(call.args.size()) * (tagFieldSize + identifierSize));
    encodeInto(out, call.key, call.targetMicros, call.args.data(), call.args.size());
    return out;
}

std::optional<Call> decode(const QByteArray& datagram)
{
    const qsizetype size = datagram.size();
    if (size < headerSize)
        return std::nullopt;
    const char* p = datagram.constData();
    Call call;
    std::memcpy(call.key.data(), p, call.key.size());
    call.targetMicros = static_cast<std::int64_t>(readLE(p + 64, 8));
    qsizetype offset = headerSize;
    // With one 4-byte argument the datagram has 140 bytes, and offset goes 72, 136, 140. Surplus
    // bytes are read as the start of another argument and must pass the same checks. A bare header
    // yields a call without arguments.
    while (offset < size) {
        if (size - offset < tagFieldSize)
            return std::nullopt;
        const int index = tagIndex(p + offset);
        if (index < 0)
            return std::nullopt;
        offset += tagFieldSize;
        if (size - offset < tags[index].width)
            return std::nullopt;
        Value value;
        if (!valueFrom<0>(std::size_t(index), p + offset, value))
            return std::nullopt;
        call.args.push_back(value);
        offset += tags[index].width;
    }
    return call;
}

QByteArray encodeSigned(const Call& call, const Identifier& sender, const QByteArray& key, std::uint64_t counter)
{
    QByteArray out;
    out.reserve(headerSize + int(call.args.size()) * (tagFieldSize + identifierSize) + identifierSize + counterSize
                + macSize);
    encodeSignedInto(out, call.key, call.targetMicros, call.args.data(), call.args.size(), sender, key, counter);
    return out;
}

std::optional<SignedCall> decodeSigned(const QByteArray& datagram, const QByteArray& key)
{
    const bool keyed = !key.isEmpty();
    const int trailer = identifierSize + (keyed ? counterSize + macSize : 0);
    // Must come before the subtractions below, which would otherwise go negative. A keyed call
    // without arguments has 72 + 64 + 8 + 32 = 176 bytes, so signedSize is 144 and callSize is 72.
    if (datagram.size() < headerSize + trailer)
        return std::nullopt;
    const int signedSize = datagram.size() - (keyed ? macSize : 0);
    // The code is checked before anything is parsed, so a datagram that fails it never reaches
    // decode().
    if (keyed) {
        const QByteArray expected = mac(key, datagram.constData(), signedSize);
        if (!sameBytes(expected.constData(), datagram.constData() + signedSize, macSize))
            return std::nullopt;
    }
    const int callSize = datagram.size() - trailer;
    // The view shares the datagram's memory; decode() copies what it keeps, so the result does not
    // depend on the datagram afterwards.
    auto call = decode(QByteArray::fromRawData(datagram.constData(), callSize));
    if (!call)
        return std::nullopt;
    SignedCall out;
    out.call = std::move(*call);
    std::memcpy(out.sender.data(), datagram.constData() + callSize, identifierSize);
    if (keyed)
        out.counter = readLE(datagram.constData() + callSize + identifierSize, counterSize);
    return out;
}

} // namespace netsync
