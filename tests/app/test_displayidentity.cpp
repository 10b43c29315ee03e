// Monitor names and identifiers from what the screen reports.
#include "app/displayidentity.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace OV2;

namespace {

// A table of reported texts goes through the two functions that work on strings alone, then the
// primary screen goes through the two that take a QScreen. The name is the model, else the
// manufacturer, else the screen's name. The identifier joins manufacturer, model and serial with
// backslashes, and the screen's name replaces a missing serial.
TEST(DisplayIdentity, NameAndIdFromScreenTexts)
{
    const struct
    {
        const char* manufacturer;
        const char* model;
        const char* serial;
        const char* screen;
        const char* name;
        const char* id;
    } cases[] = {
        {"Dell Inc.", "DELL U2415", "7MT0186", "DP-1", "DELL U2415", "Dell Inc.\\DELL U2415\\7MT0186"},
        // Two identical monitors without serial differ by connector.
        {"Dell Inc.", "DELL U2415", "", "DP-2", "DELL U2415", "Dell Inc.\\DELL U2415\\DP-2"},
        {"Samsung", " ", "", "HDMI-1", "Samsung", "Samsung\\\\HDMI-1"},
        {"", "", "", "screen", "screen", "screen"}, // Xvfb: nothing from EDID
    };
    for (const auto& c : cases) {
        EXPECT_EQ(monitorNameFrom(QString::fromLatin1(c.manufacturer), QString::fromLatin1(c.model),
                                  QString::fromLatin1(c.screen)),
                  QString::fromLatin1(c.name));
        EXPECT_EQ(monitorInstanceIdFrom(QString::fromLatin1(c.manufacturer), QString::fromLatin1(c.model),
                                        QString::fromLatin1(c.serial), QString::fromLatin1(c.screen)),
                  QString::fromLatin1(c.id));
    }
}

TEST(DisplayIdentity, RealScreenAndNoScreen)
{
    // A null screen is valid input and gives empty texts.
    EXPECT_TRUE(screenMonitorName(nullptr).isEmpty());
    EXPECT_TRUE(screenInstanceId(nullptr).isEmpty());
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screenMonitorName(screen).isEmpty());
    EXPECT_FALSE(screenInstanceId(screen).isEmpty());
    // What a real screen reports depends on the machine, so the exact identifier is checked only
    // when all three texts are empty.
    if (screen->manufacturer().isEmpty() && screen->model().isEmpty() && screen->serialNumber().isEmpty()) {
        EXPECT_EQ(screenInstanceId(screen), screen->name());
    }
}

} // namespace
