#pragma once

// Reading the legacy, enciphered form of project files: AES (FIPS-197) in
// CBC mode (NIST SP 800-38A) with PKCS#7 padding, one key and initialisation
// vector for every file. Only decryption: that form is never written. The
// cipher is Nettle's; the padding check is ours.
//
// The key and the vector are not part of the program: they come with the
// deployment, as the settings "legacyProjectKey" and "legacyProjectIv" (32
// hexadecimal digits each). Without them legacy files cannot be read.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV2::LegacyCipher {

constexpr const char* keySetting = "legacyProjectKey";
constexpr const char* ivSetting = "legacyProjectIv";

enum Status {
    Success = 0,
    BadDataLength = 1, // not a multiple of 16
    BadKeyLength = 2,  // not 16, 24 or 32 bytes
    OutputTooSmall = 3,
    BadPadding = 4,
};

// The round keys of a 16-, 24- or 32-byte key (44, 52 or 60 words, four
// bytes each); std::invalid_argument("Invalid key size") for another length.
std::vector<std::uint8_t> expandKey(const std::uint8_t* key, std::size_t keyLength);

// CBC decryption of whole blocks into `output`. A null `iv` is the all-zero
// vector. With `paddingCount` the PKCS#7 padding is checked and removed (its
// length stored there), and the output needs room for all blocks but the
// last; without it the last block is written as it is.
int decryptCbc(const std::uint8_t* data, std::size_t dataLength, const std::uint8_t* key, std::size_t keyLength,
               const std::uint8_t* iv, std::uint8_t* output, std::size_t outputCapacity,
               std::size_t* paddingCount);

// The plaintext of a padded ciphertext; empty when it is not one (empty, a
// length that is not whole blocks, a bad key or a bad padding).
QByteArray decrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv);

// decrypt with the deployment's key and vector; empty when they are not set
// or not 16 bytes each.
QByteArray legacyDecrypt(const QByteArray& data);

} // namespace OV2::LegacyCipher
