#pragma once

// The wire form of one named call: a 64-byte function key, an 8-byte target
// time (microseconds since 1970, system clock) and, per argument, a 64-byte
// type tag followed by the little-endian value. There is no length or count
// field, so the decoder trusts nothing but the datagram's own size.
//
// The signed form appends the sender's 64-byte identifier and, when the
// session has a key, the sender's 8-byte counter (little-endian, greater for
// every datagram it sends) and an HMAC-SHA256 of everything before it;
// receivers of a keyed session drop every datagram whose code does not
// match. The keyless signed form has no counter, so it reads as before.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace netsync {

using FunctionKey = std::array<char, 64>;
using Identifier = std::array<char, 64>;

// The two tags whose values share a width and kind with another tag keep
// their own types, so a receiver that expects one does not accept the other.
struct Long
{
    std::int32_t value = 0;
    bool operator==(const Long& o) const { return value == o.value; }
};
struct ULong
{
    std::uint32_t value = 0;
    bool operator==(const ULong& o) const { return value == o.value; }
};

using Value = std::variant<bool, signed char, std::int16_t, std::int32_t, Long, std::int64_t,
                           unsigned char, std::uint16_t, std::uint32_t, ULong, std::uint64_t,
                           float, double, Identifier>;
using Args = std::vector<Value>;

// UTF-8 of the name, cut after 64 bytes, zero-filled.
FunctionKey makeFunctionKey(const QString& name);
// UTF-8 up to the first zero byte or the end of the 64 bytes.
QString keyToString(const FunctionKey& key);
Identifier makeIdentifier(const QString& text);
inline QString identifierToString(const Identifier& id) { return keyToString(id); }

// The wire tag of an alternative of Value, and its value width.
const char* tagOf(const Value& value);
int widthOf(const Value& value);

struct Call
{
    FunctionKey key {};
    std::int64_t targetMicros = 0;
    Args args;
};

QByteArray encode(const Call& call);
// The bytes of encode() for a call of `count` arguments from `args`, written
// over out's contents: an array that has reserved its capacity keeps it, so
// a sender that encodes into one array allocates nothing per datagram.
void encodeInto(QByteArray& out, const FunctionKey& key, std::int64_t targetMicros, const Value* args,
                std::size_t count);
// Null unless the bytes are exactly one call: every tag field and value
// lies inside the datagram, every tag is known, a boolean is 0 or 1, and
// nothing is left over.
std::optional<Call> decode(const QByteArray& datagram);

constexpr int macSize = 32;
constexpr int identifierSize = 64;
constexpr int counterSize = 8;

// encode(call) + sender identifier (+ counter + HMAC-SHA256 when key is not
// empty; the counter is not sent without a key).
QByteArray encodeSigned(const Call& call, const Identifier& sender, const QByteArray& key,
                        std::uint64_t counter = 0);
// The bytes of encodeSigned(), written over out's contents as encodeInto()
// does.
void encodeSignedInto(QByteArray& out, const FunctionKey& callKey, std::int64_t targetMicros, const Value* args,
                      std::size_t count, const Identifier& sender, const QByteArray& key, std::uint64_t counter);
struct SignedCall
{
    Call call;
    Identifier sender {};
    // 0 without a key.
    std::uint64_t counter = 0;
};
// Null when the size cannot hold the trailer, when a key is given and the
// code does not match, or when the call inside does not decode.
std::optional<SignedCall> decodeSigned(const QByteArray& datagram, const QByteArray& key);

// Argument i when it exists and has type T exactly.
template <class T>
const T* argumentAs(const Args& args, std::size_t i)
{
    if (i >= args.size())
        return nullptr;
    return std::get_if<T>(&args[i]);
}

} // namespace netsync
