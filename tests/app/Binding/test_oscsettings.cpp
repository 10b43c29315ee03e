// The OSC input's stored settings: read into their range with two
// different ports and usable addresses, and written as they are read.

#include "app/Binding/oscsettings.h"
#include "app/support_storedkeys.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace OV2;

namespace oscsettingstest {

// One live settings store serves every row, so the order is clear the keys, store the row, then
// read. The last part tests the other direction, where write has to separate equal ports too.
TEST(OscSettings, AreReadIntoTheirRangeWithTwoDifferentPorts)
{
    const auto osc = [](bool on, int in, int out, const char* ip, const char* listen) {
        OscSettings input;
        input.enabled = on;
        input.inputPort = in;
        input.outputPort = out;
        input.outputIp = QLatin1String(ip);
        input.listenAddress = QLatin1String(listen);
        return input;
    };
    const struct
    {
        const char* what;
        QVariantMap stored;
        OscSettings expected;
    } cases[] = {
        {"nothing stored: off, 7000 and 7001, loopback, no feedback", {}, osc(false, 7000, 7001, "", "127.0.0.1")},
        {"what the dialog stores",
         {{"osc/enabled", "true"}, {"osc/inputPort", 8000}, {"osc/outputPort", 9000},
          {"osc/outputIp", " 192.168.1.20 "}, {"osc/listenAddress", "0.0.0.0"}},
         osc(true, 8000, 9000, "192.168.1.20", "0.0.0.0")},
        {"ports beyond the range are brought into it",
         {{"osc/inputPort", 80}, {"osc/outputPort", 65000}}, osc(false, 7000, 10000, "", "127.0.0.1")},
        {"equal ports: the feedback port moves beside the input",
         {{"osc/inputPort", 7500}, {"osc/outputPort", 7500}}, osc(false, 7500, 7501, "", "127.0.0.1")},
        {"equal ports at the top of the range",
         {{"osc/inputPort", 10000}, {"osc/outputPort", 10000}}, osc(false, 10000, 9999, "", "127.0.0.1")},
        {"text that is no number or address reads as the default",
         {{"osc/inputPort", "x"}, {"osc/outputIp", "tablet"}, {"osc/listenAddress", "10.2"}},
         osc(false, 7000, 7001, "", "127.0.0.1")},
    };
    // The first read below expects nothing stored under these five keys. The names come from the
    // constants, while the rows spell them out, so a renamed key makes rows fail.
    test::StoredKeysCleared keys{OscSettings::enabledKey.name, OscSettings::inputPortKey.name,
                                 OscSettings::outputPortKey.name, OscSettings::outputIpKey.name,
                                 OscSettings::listenAddressKey.name};
    Settings& settings = currentSettings();
    EXPECT_EQ(OscSettings::read(settings), OscSettings()) << "the record's defaults are its keys'";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows store only some keys. Without this, the third row, which stores two ports, would
        // still find the "true" of the second.
        keys.clear();
        // Goes to the store directly and not through OscSettings::write, so 80, 65000 or "tablet"
        // reach read just as they stand here.
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
            settings.store().setValue(it.key(), it.value());
        EXPECT_EQ(OscSettings::read(settings), c.expected);
    }
    // Written as read: the store never holds two equal ports.
    keys.clear();
    // 7200 twice is stored as 7200 and 7201. The raw key is checked before read is called, because
    // read separates equal ports itself and would hide a pair stored equal.
    OscSettings::write(settings, osc(true, 7200, 7200, "10.0.0.3", "127.0.0.1"));
    EXPECT_EQ(settings.store().value("osc/outputPort").toInt(), 7201);
    EXPECT_EQ(OscSettings::read(settings), osc(true, 7200, 7201, "10.0.0.3", "127.0.0.1"));
}

} // namespace oscsettingstest
