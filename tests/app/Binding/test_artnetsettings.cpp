// The Art-Net input's stored settings: read into the port address's range,
// an address chosen before the switch existed still listening, and written
// as they are read.

#include "app/Binding/artnetsettings.h"
#include "app/support_storedkeys.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace OV2;

namespace artnetsettingstest {

namespace {

// Sets the fields as given, without clamping, so a row below states the final values it expects
// and the write check can pass values out of range.
ArtnetSettings input(bool enabled, const QString& ip, int net, int subnet, int universe)
{
    ArtnetSettings in;
    in.enabled = enabled;
    in.networkIp = ip;
    in.net = net;
    in.subnet = subnet;
    in.universe = universe;
    return in;
}

} // namespace

TEST(ArtnetSettings, ReadsValuesIntoRangeAndKeepsAnEarlierAddressListening)
{
    // The names come from the settings type while the rows spell them out, so a renamed key makes
    // a row fail.
    test::StoredKeysCleared keys{ArtnetSettings::enabledKey.name, ArtnetSettings::networkIpKey.name,
                                 ArtnetSettings::netKey.name, ArtnetSettings::subnetKey.name,
                                 ArtnetSettings::universeKey.name};
    struct Case
    {
        const char* what;
        QVariantMap stored;
        ArtnetSettings expected;
    };
    // Net takes 7 bits (0..127), subnet and universe 4 each (0..15). Values are clamped, not
    // masked: 300 becomes 127 (masking would give 44), -4 becomes 0 and 16 becomes 15. A stored
    // switch wins over the address; only a missing one is derived from it.
    const Case cases[] = {
        {"nothing stored: off, port address 0", {}, input(false, {}, 0, 0, 0)},
        {"an address from before the switch listens",
         {{"artnet/networkIp", "10.0.0.5"}, {"artnet/subnet", 3}, {"artnet/universe", 9}},
         input(true, "10.0.0.5", 0, 3, 9)},
        {"switched off with an address",
         {{"artnet/enabled", "false"}, {"artnet/networkIp", "10.0.0.5"}}, input(false, "10.0.0.5", 0, 0, 0)},
        {"values beyond the wire's bits are brought into range",
         {{"artnet/enabled", true}, {"artnet/networkIp", " 127.0.0.1 "}, {"artnet/net", 300},
          {"artnet/subnet", -4}, {"artnet/universe", 16}},
         input(true, "127.0.0.1", 127, 0, 15)},
        {"text that is no number reads 0",
         {{"artnet/enabled", "true"}, {"artnet/net", "x"}, {"artnet/universe", "7"}}, input(true, {}, 0, 0, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a row would still see the keys of the one before it.
        keys.clear();
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
            currentSettings().store().setValue(it.key(), it.value());
        const ArtnetSettings read = ArtnetSettings::read(currentSettings());
        EXPECT_EQ(read.enabled, c.expected.enabled);
        EXPECT_EQ(read.networkIp, c.expected.networkIp);
        EXPECT_EQ(read.net, c.expected.net);
        EXPECT_EQ(read.subnet, c.expected.subnet);
        EXPECT_EQ(read.universe, c.expected.universe);
    }

    const ArtnetSettings written = input(true, "192.168.1.20", 5, 2, 11);
    ArtnetSettings::write(currentSettings(), written);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), written);
    // The address stays while the switch is off, so the off state has to be stored itself: an
    // address without a switch would read as enabled.
    ArtnetSettings::write(currentSettings(), input(false, "192.168.1.20", 200, 99, -1));
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), input(false, "192.168.1.20", 127, 15, 0));
}

} // namespace artnetsettingstest
