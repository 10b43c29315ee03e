#include "app/SaveLoad/legacydecrypt.h"

#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"

#include <QDebug>

#include <array>
#include <cstring>
#include <stdexcept>

namespace OV2::LegacyCipher {

namespace {

constexpr std::size_t blockSize = 16;

constexpr std::array<std::uint8_t, 256> sbox = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9,
    0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f,
    0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07,
    0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, 0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3,
    0x29, 0xe3, 0x2f, 0x84, 0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58,
    0xcf, 0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, 0x51, 0xa3,
    0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec, 0x5f,
    0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88,
    0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac,
    0x62, 0x91, 0x95, 0xe4, 0x79, 0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a,
    0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70,
    0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11,
    0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42,
    0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// The inverse S-box, made from the S-box once.
const std::array<std::uint8_t, 256>& inverseSbox()
{
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> inv{};
        for (int i = 0; i < 256; ++i)
            inv[sbox[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
        return inv;
    }();
    return table;
}

std::uint8_t xtime(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0x00));
}

std::uint8_t multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t result = 0;
    while (b) {
        if (b & 1)
            result ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return result;
}

int roundsFor(std::size_t keyLength)
{
    switch (keyLength) {
    case 16:
        return 10;
    case 24:
        return 12;
    case 32:
        return 14;
    default:
        return 0;
    }
}

void addRoundKey(std::uint8_t* state, const std::uint8_t* roundKey)
{
    for (std::size_t i = 0; i < blockSize; ++i)
        state[i] ^= roundKey[i];
}

// The state is column-major: byte r + 4c is row r of column c.
void invShiftRows(std::uint8_t* s)
{
    std::uint8_t t = s[13];
    s[13] = s[9];
    s[9] = s[5];
    s[5] = s[1];
    s[1] = t;
    std::swap(s[2], s[10]);
    std::swap(s[6], s[14]);
    t = s[3];
    s[3] = s[7];
    s[7] = s[11];
    s[11] = s[15];
    s[15] = t;
}

void invSubBytes(std::uint8_t* s)
{
    const auto& inv = inverseSbox();
    for (std::size_t i = 0; i < blockSize; ++i)
        s[i] = inv[s[i]];
}

void invMixColumns(std::uint8_t* s)
{
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* col = s + 4 * c;
        const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = multiply(a0, 0x0e) ^ multiply(a1, 0x0b) ^ multiply(a2, 0x0d) ^ multiply(a3, 0x09);
        col[1] = multiply(a0, 0x09) ^ multiply(a1, 0x0e) ^ multiply(a2, 0x0b) ^ multiply(a3, 0x0d);
        col[2] = multiply(a0, 0x0d) ^ multiply(a1, 0x09) ^ multiply(a2, 0x0e) ^ multiply(a3, 0x0b);
        col[3] = multiply(a0, 0x0b) ^ multiply(a1, 0x0d) ^ multiply(a2, 0x09) ^ multiply(a3, 0x0e);
    }
}

// The FIPS-197 Inverse Cipher of one block, in place.
void decryptBlock(std::uint8_t* block, const std::vector<std::uint8_t>& roundKeys, int rounds)
{
    addRoundKey(block, roundKeys.data() + rounds * blockSize);
    for (int round = rounds - 1; round >= 1; --round) {
        invShiftRows(block);
        invSubBytes(block);
        addRoundKey(block, roundKeys.data() + round * blockSize);
        invMixColumns(block);
    }
    invShiftRows(block);
    invSubBytes(block);
    addRoundKey(block, roundKeys.data());
}

QByteArray settingBytes(const char* key)
{
    return QByteArray::fromHex(currentSettings().store().value(QLatin1String(key)).toString().toLatin1());
}

} // namespace

std::vector<std::uint8_t> expandKey(const std::uint8_t* key, std::size_t keyLength)
{
    const int rounds = roundsFor(keyLength);
    if (rounds == 0)
        throw std::invalid_argument("Invalid key size");
    const std::size_t nk = keyLength / 4;
    const std::size_t words = 4 * static_cast<std::size_t>(rounds + 1);
    std::vector<std::uint8_t> w(words * 4);
    std::memcpy(w.data(), key, keyLength);
    std::uint8_t rcon = 0x01;
    for (std::size_t i = nk; i < words; ++i) {
        std::uint8_t temp[4];
        std::memcpy(temp, &w[(i - 1) * 4], 4);
        if (i % nk == 0) {
            // RotWord, SubWord, then the round constant.
            const std::uint8_t first = temp[0];
            temp[0] = static_cast<std::uint8_t>(sbox[temp[1]] ^ rcon);
            temp[1] = sbox[temp[2]];
            temp[2] = sbox[temp[3]];
            temp[3] = sbox[first];
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            for (std::uint8_t& b : temp)
                b = sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[i * 4 + static_cast<std::size_t>(j)] = w[(i - nk) * 4 + static_cast<std::size_t>(j)] ^ temp[j];
    }
    return w;
}

int decryptCbc(const std::uint8_t* data, std::size_t dataLength, const std::uint8_t* key, std::size_t keyLength,
               const std::uint8_t* iv, std::uint8_t* output, std::size_t outputCapacity, std::size_t* paddingCount)
{
    if (dataLength % blockSize != 0)
        return BadDataLength;
    const int rounds = roundsFor(keyLength);
    if (rounds == 0)
        return BadKeyLength;
    const std::size_t needed = paddingCount ? (dataLength >= blockSize ? dataLength - blockSize : 0) : dataLength;
    if (outputCapacity < needed)
        return OutputTooSmall;
    if (dataLength == 0) {
        // No last block to carry a padding.
        return paddingCount ? BadPadding : Success;
    }
    const std::vector<std::uint8_t> roundKeys = expandKey(key, keyLength);
    const std::uint8_t zero[blockSize] = {};
    const std::uint8_t* previous = iv ? iv : zero;
    const std::size_t blocks = dataLength / blockSize;
    std::uint8_t work[blockSize];
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint8_t* in = data + b * blockSize;
        std::memcpy(work, in, blockSize);
        decryptBlock(work, roundKeys, rounds);
        for (std::size_t i = 0; i < blockSize; ++i)
            work[i] ^= previous[i];
        previous = in;
        if (b + 1 < blocks)
            std::memcpy(output + b * blockSize, work, blockSize);
    }
    std::uint8_t* last = output + (blocks - 1) * blockSize;
    if (!paddingCount) {
        std::memcpy(last, work, blockSize);
        return Success;
    }
    const std::uint8_t n = work[blockSize - 1];
    if (n < 1 || n > blockSize)
        return BadPadding;
    for (std::size_t i = blockSize - n; i < blockSize; ++i)
        if (work[i] != n)
            return BadPadding;
    *paddingCount = n;
    const std::size_t kept = blockSize - n;
    if (outputCapacity < (blocks - 1) * blockSize + kept)
        return OutputTooSmall;
    std::memcpy(last, work, kept);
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
