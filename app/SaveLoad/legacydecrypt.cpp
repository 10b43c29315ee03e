/*
 * Turns legacy ciphertext back into plain bytes with AES in CBC mode. legacyDecrypt fetches key
 * and vector from the settings and hands them to decrypt, which sizes the buffer and turns a bad
 * status into an empty result; decryptCbc does the checks, the deciphering and the removal of
 * padding. The key length alone picks the AES variant, in makeSchedule, which expandKey shares to
 * give out the encryption round keys.
 */
#include "app/SaveLoad/legacydecrypt.h"

#include "app/settings.h"

#include <QDebug>

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include <cstring>
#include <iterator>
#include <stdexcept>

namespace OV2::LegacyCipher {

namespace {

constexpr std::size_t blockSize = AES_BLOCK_SIZE;

// Nettle's contexts and block functions for each key length AES allows.
struct Schedule
{
    std::vector<std::uint32_t> words;
    nettle_cipher_func* decrypt = nullptr;
};

// The three contexts differ in type and in the length of their keys array, so the template copies
// whichever it gets into one vector: 44 words for a 16-byte key.
template <typename Context>
Schedule scheduleFor(const std::uint8_t* key, void (*setKey)(Context*, const std::uint8_t*),
                     void (*decrypt)(const Context*, std::size_t, std::uint8_t*, const std::uint8_t*))
{
    Context context;
    setKey(&context, key);
    Schedule schedule;
    schedule.words.assign(std::begin(context.keys), std::end(context.keys));
    schedule.decrypt = reinterpret_cast<nettle_cipher_func*>(decrypt);
    return schedule;
}

// The encryption round keys (expandKey) or the decryption ones, or no words
// for a length AES does not take.
Schedule makeSchedule(const std::uint8_t* key, std::size_t keyLength, bool forDecryption)
{
    switch (keyLength) {
    case AES128_KEY_SIZE:
        return scheduleFor<aes128_ctx>(key, forDecryption ? aes128_set_decrypt_key : aes128_set_encrypt_key,
                                       aes128_decrypt);
    case AES192_KEY_SIZE:
        return scheduleFor<aes192_ctx>(key, forDecryption ? aes192_set_decrypt_key : aes192_set_encrypt_key,
                                       aes192_decrypt);
    case AES256_KEY_SIZE:
        return scheduleFor<aes256_ctx>(key, forDecryption ? aes256_set_decrypt_key : aes256_set_encrypt_key,
                                       aes256_decrypt);
    default:
        // Empty words mark the refused length; expandKey turns them into its exception, while
        // decryptCbc has checked the length before.
        return {};
    }
}

QByteArray settingBytes(const char* key)
{
    // A setting that is missing gives an empty array, and 32 digits give 16 bytes. fromHex skips
    // characters that are not hexadecimal.
    return QByteArray::fromHex(currentSettings().store().value(QLatin1String(key)).toString().toLatin1());
}

} // namespace

std::vector<std::uint8_t> expandKey(const std::uint8_t* key, std::size_t keyLength)
{
    const Schedule schedule = makeSchedule(key, keyLength, false);
    if (schedule.words.empty())
        throw std::invalid_argument("Invalid key size");
    // Nettle keeps each word of the FIPS-197 schedule as the little-endian
    // reading of its four bytes.
    std::vector<std::uint8_t> w(schedule.words.size() * 4);
    // The lowest byte goes first: the word 0x04030201 becomes 01 02 03 04.
    for (std::size_t i = 0; i < schedule.words.size(); ++i)
        for (std::size_t j = 0; j < 4; ++j)
            w[i * 4 + j] = static_cast<std::uint8_t>(schedule.words[i] >> (8 * j));
    return w;
}

int decryptCbc(const std::uint8_t* data, std::size_t dataLength, const std::uint8_t* key, std::size_t keyLength,
               const std::uint8_t* iv, std::uint8_t* output, std::size_t outputCapacity, std::size_t* paddingCount)
{
    if (dataLength % blockSize != 0)
        return BadDataLength;
    if (keyLength != AES128_KEY_SIZE && keyLength != AES192_KEY_SIZE && keyLength != AES256_KEY_SIZE)
        return BadKeyLength;
    // Padding takes 1 to 16 bytes, so the text fills at least all blocks but the last. For 32
    // bytes of data 16 must fit here; whether a text of 17 to 31 bytes fits is known only after
    // deciphering and tested then.
    const std::size_t needed = paddingCount ? (dataLength >= blockSize ? dataLength - blockSize : 0) : dataLength;
    if (outputCapacity < needed)
        return OutputTooSmall;
    if (dataLength == 0) {
        // No last block to carry a padding.
        return paddingCount ? BadPadding : Success;
    }
    // The words are Nettle's context copied out whole (the struct holds the
    // round keys alone), so its decrypt function reads them as its context.
    Schedule schedule = makeSchedule(key, keyLength, true);
    // nettle_cbc_decrypt overwrites the vector as it goes, so it works on a copy and the caller's
    // stays as it was.
    std::uint8_t chain[blockSize] = {};
    if (iv)
        std::memcpy(chain, iv, blockSize);
    // Deciphering into a buffer of its own leaves output untouched when the padding is bad.
    std::vector<std::uint8_t> plain(dataLength);
    nettle_cbc_decrypt(schedule.words.data(), schedule.decrypt, blockSize, chain, dataLength, plain.data(), data);
    if (!paddingCount) {
        std::memcpy(output, plain.data(), dataLength);
        return Success;
    }
    // PKCS#7: the last byte says how many bytes of that value end the text.
    const std::uint8_t n = plain[dataLength - 1];
    // The range comes before the loop: 0 would pass it without a single comparison, and with 16
    // bytes of data a value of 200 would put its start below 0.
    if (n < 1 || n > blockSize)
        return BadPadding;
    for (std::size_t i = dataLength - n; i < dataLength; ++i)
        if (plain[i] != n)
            return BadPadding;
    *paddingCount = n;
    const std::size_t kept = dataLength - n;
    if (outputCapacity < kept)
        return OutputTooSmall;
    std::memcpy(output, plain.data(), kept);
    return Success;
}

QByteArray decrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv)
{
    if (data.isEmpty() || iv.size() != int(blockSize))
        return {};
    QByteArray output(data.size(), Qt::Uninitialized);
    std::size_t padding = 0;
    const int status = decryptCbc(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                  static_cast<std::size_t>(data.size()),
                                  reinterpret_cast<const std::uint8_t*>(key.constData()),
                                  static_cast<std::size_t>(key.size()),
                                  reinterpret_cast<const std::uint8_t*>(iv.constData()),
                                  reinterpret_cast<std::uint8_t*>(output.data()),
                                  static_cast<std::size_t>(output.size()), &padding);
    if (status != Success)
        return {};
    // 32 bytes with a padding of 5 leave 27. A text that was padding alone comes back empty, like
    // a failure.
    output.truncate(data.size() - static_cast<int>(padding));
    return output;
}

QByteArray legacyDecrypt(const QByteArray& data)
{
    const QByteArray key = settingBytes(keySetting);
    const QByteArray iv = settingBytes(ivSetting);
    if (key.size() != 16 || iv.size() != 16) {
        qWarning().noquote() << QStringLiteral("Legacy project files need the settings \"%1\" and \"%2\" "
                                               "(16 bytes each, in hexadecimal)")
                                    .arg(QLatin1String(keySetting), QLatin1String(ivSetting));
        return {};
    }
    return decrypt(data, key, iv);
}

} // namespace OV2::LegacyCipher
