/*
 * Checks the bytes of a network call and the refusal of damaged ones, in memory and without a
 * socket. A call is a 64-byte key and an 8-byte target time, then for each argument a 64-byte type
 * field and the value at its own width; the tests build a Call, encode it and compare slices at
 * fixed offsets. Others decode the result, or a damaged copy, and look for equality or an empty
 * answer. The last test covers the form that adds a sender and, under a key, a counter and 32
 * closing bytes.
 */
#include "netsync/datagram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace netsync;

namespace {

Identifier idOf(const char* text) { return makeIdentifier(QString::fromLatin1(text)); }

// Assembles the value byte by byte, so the result doesn't depend on the byte order of the machine
// running the test. The caller must have made sure that eight bytes exist from the offset on.
std::int64_t readLE64(const QByteArray& b, int at)
{
    std::uint64_t v = 0;
    // The cast to unsigned char matters: a byte of 0x80 or more in a signed char would be
    // sign-extended and set every bit above its own place.
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return std::int64_t(v);
}

// The expected type field: the text, then zeros up to 64 bytes. The text must not be longer than
// the field.
QByteArray tagField(const char* tag)
{
    QByteArray f(tag);
    f.append(QByteArray(64 - f.size(), '\0'));
    return f;
}

} // namespace

TEST(Datagram, NameOnlyCallIsSeventyTwoBytes)
{
    Call call;
    call.key = makeFunctionKey(QStringLiteral("ping"));
    call.targetMicros = 0x0102030405060708LL;
    const QByteArray d = encode(call);
    ASSERT_EQ(d.size(), 72);
    EXPECT_EQ(d.left(4), QByteArray("ping"));
    // The four letters of the name leave 60 bytes of the key field, which must be zero rather than
    // leftover memory.
    EXPECT_EQ(d.mid(4, 60), QByteArray(60, '\0'));
    EXPECT_EQ(d.mid(64, 8), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
}

TEST(Datagram, IdentifierAndBooleanCallIs265BytesAtTheirOffsets)
{
    Call call;
    call.key = makeFunctionKey(QStringLiteral("/markComputerAsLeader"));
    call.targetMicros = 1700000000000000LL;
    call.args = {idOf("computer-1"), true};
    const QByteArray d = encode(call);
    // 72 for the header, 64 + 64 for the identifier and 64 + 1 for the boolean make 265. The test
    // stops here on another size, since the reads at fixed offsets below need these bytes.
    ASSERT_EQ(d.size(), 265);
    EXPECT_EQ(readLE64(d, 64), call.targetMicros);
    EXPECT_EQ(d.mid(72, 64), tagField("lass std::array<char,64>>(void)"));
    EXPECT_EQ(d.mid(136, 64), QByteArray(idOf("computer-1").data(), 64));
    EXPECT_EQ(d.mid(200, 64), tagField("ool>(void)"));
    EXPECT_EQ(d.at(264), '\x01');
}

TEST(Datagram, EveryTypeComesBackAsItself)
{
    Identifier id = idOf("x");
    // A non-zero last byte after a run of zeros shows that all 64 bytes travel, not just the text
    // up to its first zero.
    id[63] = '\x7f';
    const Args args = {false,
                       static_cast<signed char>(-5),
                       std::int16_t(-30000),
                       std::int32_t(-2000000000),
                       Long {-7},
                       std::int64_t(-9000000000000000000LL),
                       static_cast<unsigned char>(250),
                       std::uint16_t(65000),
                       std::uint32_t(4000000000u),
                       ULong {4000000001u},
                       std::uint64_t(18000000000000000000ULL),
                       1.5f,
                       -2.25,
                       id};
    // Runs parallel to args, as texts does below: a type added or moved in one must be in all
    // three.
    static const int widths[] = {1, 1, 2, 4, 4, 8, 1, 2, 4, 4, 8, 4, 8, 64};
    Call call;
    call.key = makeFunctionKey(QStringLiteral("/all"));
    call.args = args;
    const QByteArray d = encode(call);
    // With these fourteen arguments: 72 + 14 * 64 + 115 bytes of values = 1083.
    int expected = 72;
    for (int w : widths)
        expected += 64 + w;
    ASSERT_EQ(d.size(), expected);
    // The type fields are the texts a Windows peer writes and reads, with
    // "long" kept 4 bytes wide apart from the 8-byte "__int64".
    static const char* const texts[] = {"ool>(void)",          "har>(void)",          "hort>(void)",
                                        "nt>(void)",           "ong>(void)",          "_int64>(void)",
                                        "nsigned char>(void)", "nsigned short>(void)", "nsigned int>(void)",
                                        "nsigned long>(void)", "nsigned __int64>(void)", "loat>(void)",
                                        "ouble>(void)",        "lass std::array<char,64>>(void)"};
    int at = 72;
    for (std::size_t i = 0; i < args.size(); ++i) {
        EXPECT_EQ(d.mid(at, 64), tagField(texts[i])) << "argument " << i;
        EXPECT_EQ(widthOf(args[i]), widths[i]) << "argument " << i;
        // Steps by the listed width, not by widthOf, so the offsets stay independent of the code
        // under test: the first field is at 72, its one-byte value at 136, the second field at
        // 137.
        at += 64 + widths[i];
    }
    auto back = decode(d);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->args.size(), args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        EXPECT_TRUE(back->args[i] == args[i]) << "argument " << i << " " << tagOf(args[i]);
    // "nt" and "ong" share a width but stay apart.
    EXPECT_EQ(argumentAs<Long>(back->args, 3), nullptr);
    EXPECT_EQ(argumentAs<std::int32_t>(back->args, 4), nullptr);
    ASSERT_NE(argumentAs<ULong>(back->args, 9), nullptr);
    // The value is above the largest signed 32-bit number, so a signed reading would turn it
    // negative.
    EXPECT_EQ(argumentAs<ULong>(back->args, 9)->value, 4000000001u);
}

TEST(Datagram, KeysAreCutAtSixtyFourBytes)
{
    const QString seventy(70, QLatin1Char('a'));
    const QString other = QString(64, QLatin1Char('a')) + QStringLiteral("zzzzzz");
    EXPECT_EQ(makeFunctionKey(seventy), makeFunctionKey(other));
    // A key of 64 characters fills its field with no zero at the end, so the conversion back has
    // to stop at the field's size.
    EXPECT_EQ(keyToString(makeFunctionKey(seventy)), QString(64, QLatin1Char('a')));
    EXPECT_EQ(keyToString(makeFunctionKey(QStringLiteral("/resetBar"))), QStringLiteral("/resetBar"));
}

TEST(Datagram, MalformedDatagramsAreRefused)
{
    Call call;
    call.key = makeFunctionKey(QStringLiteral("/f"));
    call.args = {std::int32_t(7), 2.0};
    const QByteArray good = encode(call);
    // The undamaged datagram must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(decode(good));

    QByteArray unknownTag = good;
    // Nine bytes replace the nine of "nt>(void)", so one letter differs and the zeros behind it
    // stay intact.
    std::memcpy(unknownTag.data() + 72, "nt>(vojd)", 9);
    QByteArray junkAfterTag = good;
    // Offset 112 lies in the first type field (72 to 135) but behind its text, where only padding
    // belongs.
    junkAfterTag[72 + 40] = 'x';
    Call flag;
    flag.key = call.key;
    flag.args = {true};
    QByteArray badBool = encode(flag);
    // 72 + 64 = 136 is the flag's single value byte.
    badBool[136] = '\x02';

    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"71 bytes", good.left(71)},
        {"one byte after the header", good.left(73)},
        {"tag field cut short", good.left(72 + 63)},
        {"value one byte short", good.left(good.size() - 1)},
        {"trailing byte", good + QByteArray(1, '\0')},
        {"unknown tag", unknownTag},
        {"bytes after the tag text", junkAfterTag},
        {"boolean other than 0 or 1", badBool},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decode(c.bytes)) << c.what;
}

// Random and mutated datagrams: the decoder never reads outside them, and
// whatever it accepts is exactly what the encoder writes for that call.
TEST(Datagram, RandomBytesNeverDecodeToAnythingButTheirOwnEncoding)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    Call call;
    call.key = makeFunctionKey(QStringLiteral("/setEditedSequence"));
    call.args = {std::uint32_t(42), idOf("id"), true, 3.0f};
    const QByteArray valid = encode(call);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes;
        if (i % 2 == 0) {
            // The + 1 lets the cut keep the whole datagram as well as nothing at all. A cut
            // between two arguments leaves the shape of a shorter call.
            bytes = valid.left(int(random() % (valid.size() + 1)));
            const int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips && !bytes.isEmpty(); ++f)
                bytes[int(random() % bytes.size())] = char(random());
        } else {
            bytes.resize(int(random() % 400));
            for (char& b : bytes)
                b = char(random());
        }
        // A copy on the heap of exactly that size, so a read past the end is
        // seen by the sanitizers.
        const QByteArray exact(bytes.constData(), bytes.size());
        if (auto back = decode(exact)) {
            ++accepted;
            // Comparing the re-encoded bytes catches a decoder that accepts a datagram while
            // ignoring some of its bytes.
            EXPECT_EQ(encode(*back), exact);
        }
    }
    EXPECT_GT(accepted, 0); // mutations of the header alone keep it valid
}

TEST(Datagram, SignedFormCarriesTheSenderAndRefusesForgeries)
{
    Call call;
    call.key = makeFunctionKey(QStringLiteral("/resetBar"));
    call.targetMicros = 99;
    const QByteArray key("session secret");
    const QByteArray d = encodeSigned(call, idOf("leader"), key, 0x0102030405060708ull);
    // The call has no arguments, so its part is the bare 72-byte header, and the total is 176.
    ASSERT_EQ(d.size(), 72 + 64 + 8 + 32);
    EXPECT_EQ(d.left(72), encode(call));
    EXPECT_EQ(d.mid(72 + 64, 8), QByteArray::fromHex("0807060504030201")); // the counter, little-endian

    auto back = decodeSigned(d, key);
    ASSERT_TRUE(back);
    EXPECT_EQ(identifierToString(back->sender), QStringLiteral("leader"));
    EXPECT_EQ(back->call.targetMicros, 99);
    EXPECT_EQ(back->counter, 0x0102030405060708ull);

    EXPECT_FALSE(decodeSigned(d, QByteArray("other secret")));
    // A datagram made without a key must not pass where one is expected, even though its sender is
    // filled in.
    EXPECT_FALSE(decodeSigned(encodeSigned(call, idOf("leader"), QByteArray()), key));
    // One flipped bit in each position covers the sender, the counter and the closing bytes as
    // well as the call.
    for (int i = 0; i < d.size(); ++i) {
        QByteArray tampered = d;
        tampered[i] = char(tampered[i] ^ 0x01);
        EXPECT_FALSE(decodeSigned(tampered, key)) << "byte " << i;
    }
    // Without a key the sender still travels, unauthenticated, and the form
    // is what it always was: no counter.
    const QByteArray keyless = encodeSigned(call, idOf("me"), QByteArray(), 77);
    // The counter 77 passed above is left out of the bytes, so the decoder reports 0 for it.
    EXPECT_EQ(keyless.size(), 72 + 64);
    auto open = decodeSigned(keyless, QByteArray());
    ASSERT_TRUE(open);
    EXPECT_EQ(open->counter, 0u);
    EXPECT_EQ(identifierToString(open->sender), QStringLiteral("me"));
    // The plain form has no sender field, so it is refused here even without a key.
    EXPECT_FALSE(decodeSigned(encode(call), QByteArray()));
}
