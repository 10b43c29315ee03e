// Art-Net datagrams from the chosen network: only ArtDmx packets whose
// length field fits change the channel values, only those they carry, and no
// datagram is read past its end.

#include "src/ressource/artnetmanager.h"

#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <algorithm>
#include <array>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    static int argc = 1;
    static char name[] = "fuzz_artnet";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    OV2::ArtnetManager& artnet = OV2::ArtnetManager::instance();
    static const bool listening = [&] {
        // The port may be taken; the address is kept all the same.
        artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});
        return true;
    }();
    (void)listening;

    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    // The packet's own Net and universe, so that the channel loop runs.
    if (size > 15) {
        artnet.setSubUni(data[14]);
        artnet.setNet(data[15]);
    }
    const std::array<std::uint8_t, OV2::ArtnetManager::ChannelCount> before = artnet.lastValues();
    artnet.handleDatagram(QHostAddress(QHostAddress::LocalHost), datagram);
    const int header = OV2::ArtnetManager::HeaderSize;
    const int length = size >= size_t(header) ? (data[16] << 8) | data[17] : 0;
    const bool artDmx = size >= size_t(OV2::ArtnetManager::MinimumPacketSize)
                        && std::memcmp(data, "Art-Net\0", 8) == 0 && data[8] == 0x00 && data[9] == 0x50
                        && length >= 2 && length <= OV2::ArtnetManager::ChannelCount && length % 2 == 0
                        && size_t(header + length) <= size;
    if (!artDmx) {
        OV_FUZZ_CHECK(artnet.lastValues() == before);
    } else {
        // The channels the packet carries take its values; the others keep theirs.
        OV_FUZZ_CHECK(std::memcmp(artnet.lastValues().data(), data + header, size_t(length)) == 0);
        OV_FUZZ_CHECK(std::equal(before.begin() + length, before.end(), artnet.lastValues().begin() + length));
    }
    return 0;
}
