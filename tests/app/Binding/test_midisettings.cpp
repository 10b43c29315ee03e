// The MIDI input's stored settings: read with their defaults, written and
// read back, a flag stored as text read as the INI format keeps it.

#include "app/Binding/midisettings.h"
#include "app/support_storedkeys.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace OV2;

namespace midisettingstest {

TEST(MidiSettings, ReadsItsDefaultsAndWhatWasWritten)
{
    test::StoredKeysCleared keys{MidiSettings::lastUsedDeviceKey.name, MidiSettings::feedbackEnabledKey.name};
    Settings& settings = currentSettings();

    const MidiSettings first = MidiSettings::read(settings);
    EXPECT_TRUE(first.lastUsedDevice.isEmpty());
    EXPECT_TRUE(first.feedbackEnabled);
    EXPECT_EQ(first, MidiSettings()) << "the record's defaults are its keys'";

    MidiSettings::write(settings, {QStringLiteral("nanoKONTROL2 20:0"), false});
    EXPECT_EQ(settings.store().value("midi/lastUsedDevice").toString(), QStringLiteral("nanoKONTROL2 20:0"));
    EXPECT_EQ(MidiSettings::read(settings), (MidiSettings{QStringLiteral("nanoKONTROL2 20:0"), false}));

    const struct
    {
        const char* stored;
        bool feedback;
    } texts[] = {{"true", true}, {"false", false}, {"1", true}, {"no", false}};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.stored);
        settings.store().setValue("midi/feedbackEnabled", QLatin1String(text.stored));
        EXPECT_EQ(MidiSettings::read(settings).feedbackEnabled, text.feedback);
    }
}

} // namespace midisettingstest
