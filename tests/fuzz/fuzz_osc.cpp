// OSC datagrams: the decoder never reads past the data, every message it
// delivers lies inside it, and malformed elements are reported once.

#include "src/ressource/oscpacket.h"

#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    int reports = 0;
    int messages = 0;
    const bool any = OV2::OSCPacket::decode(
        datagram,
        [&](const OV2::OSCPacket::Message& m) {
            ++messages;
            OV_FUZZ_CHECK(m.address.startsWith(QLatin1Char('/')));
            OV_FUZZ_CHECK(m.typeTags.size() + m.arguments.size() < int(size));
            float value = 0.f;
            QString error;
            if (!m.firstFloat(value, error))
                OV_FUZZ_CHECK(!error.isEmpty());
        },
        [&](const QString& error) {
            ++reports;
            OV_FUZZ_CHECK(!error.isEmpty());
        });
    OV_FUZZ_CHECK(reports <= 1);
    OV_FUZZ_CHECK(any == (messages > 0));
    return 0;
}
