// The legacy project cipher against the published AES vectors and against
// ciphertexts made by Debian's openssl.

#include "app/SaveLoad/legacydecrypt.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace {

using namespace OV2::LegacyCipher;

QByteArray hex(const char* text)
{
    // fromHex skips characters that are not hex digits instead of failing, so a slip in a vector
    // shows up as a shorter array and a failed comparison.
    return QByteArray::fromHex(QByteArray(text));
}

const std::uint8_t* bytes(const QByteArray& data)
{
    // The pointer is borrowed from the array, which has to outlive its use. A temporary, as in
    // bytes(hex(...)) inside a call, lives until the end of that full expression.
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

// CBC decryption without padding removal.
QByteArray plainCbc(const QByteArray& data, const QByteArray& key, const QByteArray& iv, int* status)
{
    // The output is as long as the ciphertext because the padding stays in it. An empty iv goes
    // down as a null pointer; the single-block vectors rely on that adding no XOR to the block.
    QByteArray out(data.size(), '\0');
    *status = decryptCbc(bytes(data), size_t(data.size()), bytes(key), size_t(key.size()),
                         iv.isEmpty() ? nullptr : bytes(iv), reinterpret_cast<std::uint8_t*>(out.data()),
                         size_t(out.size()), nullptr);
    // Returned after a failure too, so the caller has to look at status before using the bytes.
    return out;
}

// openssl enc -aes-128-cbc over the plaintext, PKCS#7 padded.
QByteArray opensslEncrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"),
                                              QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                                              QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())});
    if (!openssl.waitForStarted(30000))
        return {};
    openssl.write(plain);
    // openssl enc reads up to the end of its input; with the channel left open it would not
    // finish, and the wait below would use up its 30 seconds.
    openssl.closeWriteChannel();
    openssl.waitForFinished(30000);
    // A failure comes back as an empty array. The caller notices it by size, since even an empty
    // plaintext enciphers to 16 bytes.
    return openssl.exitCode() == 0 ? openssl.readAllStandardOutput() : QByteArray();
}

TEST(LegacyCipher, Fips197InverseCipherVectors)
{
    // Appendix C: one block, 128-, 192- and 256-bit keys.
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    struct Case
    {
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const Case& c : cases) {
        int status = -1;
        EXPECT_EQ(plainCbc(hex(c.cipher), hex(c.key), {}, &status).toHex(), plain.toHex()) << c.key;
        EXPECT_EQ(status, Success);
    }
    // Appendix A.1: the last word of the expanded 128-bit key.
    const QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::vector<std::uint8_t> w = expandKey(bytes(key), 16);
    // A 16-byte key has ten rounds and so eleven round keys of 16 bytes, 176 in all, with the last
    // 4-byte word at offset 172. The 24-byte key below has twelve rounds: 13 * 16 = 208.
    ASSERT_EQ(w.size(), 176u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(w.data()) + 172, 4).toHex(), QByteArray("b6630ca6"));
    EXPECT_EQ(expandKey(bytes(hex("000102030405060708090a0b0c0d0e0f1011121314151617")), 24).size(), 208u);
}

TEST(LegacyCipher, Sp80038aCbcDecryptionVectors)
{
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    // Four blocks, so from the second on the result depends on the XOR with the preceding
    // ciphertext block, which a one-block vector does not reach.
    const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case
    {
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        int status = -1;
        EXPECT_EQ(plainCbc(hex(c.cipher), hex(c.key), iv, &status).toHex(), plain.toHex()) << c.key;
        EXPECT_EQ(status, Success);
    }
}

TEST(LegacyCipher, RemovesThePaddingOfOpensslCiphertexts)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty());
    const QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv = hex("f0e0d0c0b0a090807060504030201000");
    const QByteArray text = "The quick brown fox jumps over the lazy dog, twice over";
    // The lengths sit on and around the block borders. PKCS#7 adds 1 to 16 bytes, so 31 bytes fill
    // up to 32, while 32 bytes gain a whole block and become 48. 55 is the full text.
    for (const int length : {0, 1, 15, 16, 17, 31, 32, 55}) {
        const QByteArray plain = text.left(length);
        const QByteArray cipher = opensslEncrypt(plain, key, iv);
        ASSERT_EQ(cipher.size(), (length / 16 + 1) * 16) << length;
        // For length 0 the right answer is an empty array, the same value decrypt gives for
        // refused input in the next test.
        EXPECT_EQ(decrypt(cipher, key, iv), plain) << length;
    }
}

TEST(LegacyCipher, RefusesWhatIsNotAPaddedCiphertext)
{
    const QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    // A block whose plaintext ends as asked, enciphered by openssl without
    // padding of its own.
    auto withEnding = [&](const QByteArray& ending) {
        // The filler brings the block to exactly 16 bytes, which -nopad requires; an ending may
        // therefore be at most 16 bytes long.
        const QByteArray block = QByteArray(16 - ending.size(), 'x') + ending;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-nopad"),
                       QStringLiteral("-K"), QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
                       QString::fromLatin1(iv.toHex())});
        openssl.waitForStarted(30000);
        openssl.write(block);
        openssl.closeWriteChannel();
        openssl.waitForFinished(30000);
        return openssl.readAllStandardOutput();
    };
    const QByteArray goodOne = withEnding(QByteArray(2, '\x02'));
    // withEnding does not check how openssl ended. This size and the accepted padding 02 02 show
    // that the helper works; an empty ciphertext would be refused as well and would prove nothing
    // about the endings below.
    ASSERT_EQ(goodOne.size(), 16);
    EXPECT_EQ(decrypt(goodOne, key, iv), QByteArray(14, 'x'));

    // In order: no data, a length that is no multiple of 16, a padding count of 0, a count of 17
    // that exceeds the block, and a count of 3 whose middle byte is not 3.
    const QByteArray refused[] = {
        {},
        QByteArray(20, 'a'),
        withEnding(QByteArray(1, '\0')),
        withEnding(QByteArray(1, '\x11')),
        withEnding(QByteArray("\x03\x02\x03", 3)),
    };
    for (const QByteArray& data : refused)
        EXPECT_TRUE(decrypt(data, key, iv).isEmpty()) << data.toHex().constData();

    // A wrong key length is a status, not an exception, through the block
    // mode; expandKey itself throws.
    const QByteArray longKey(20, 'k');
    int status = -1;
    plainCbc(goodOne, longKey, iv, &status);
    EXPECT_EQ(status, BadKeyLength);
    // Caught by hand instead of with EXPECT_THROW because the text of the exception is checked as
    // well.
    try {
        expandKey(bytes(longKey), 20);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid key size");
    }
    // Statuses in their order: the data length first, then the output room.
    EXPECT_EQ(decryptCbc(bytes(goodOne), 15, bytes(longKey), 20, nullptr, nullptr, 0, nullptr), BadDataLength);
    // Half of the 16 bytes the block needs. Data length and key are valid here, so the output size
    // is what is left to object to.
    std::uint8_t small[8];
    EXPECT_EQ(decryptCbc(bytes(goodOne), 16, bytes(key), 16, bytes(iv), small, sizeof small, nullptr),
              OutputTooSmall);
}

} // namespace
