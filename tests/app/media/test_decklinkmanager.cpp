// DeckLink without a driver: no card, empty answers, and the name and pixel
// format functions the output set-up and the input media use.

#include "app/media/decklinkmanager.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace OV2;

TEST(DeckLinkManager, WithoutADriverThereIsNoCardAndQueriesAnswerEmpty)
{
    // Must exist before the manager, whose constructor logs the message looked for below.
    test::MessageCapture capture;
    DeckLinkManager manager;
    // True even though the driver is missing, so this does not tell whether a card can be used;
    // the empty name lists do.
    EXPECT_TRUE(manager.isInitialized());
    EXPECT_TRUE(capture.contains(QStringLiteral("could not be created. The DeckLink drivers may not be installed.")));
    EXPECT_TRUE(manager.inputDeviceNames().isEmpty());
    EXPECT_TRUE(manager.outputDeviceNames().isEmpty());
    EXPECT_EQ(manager.device(QStringLiteral("DeckLink Mini Monitor")), nullptr);
    const DeckLinkDeviceInfo info = manager.deviceInfo(QStringLiteral("DeckLink Mini Monitor"));
    // An unknown device gives a filled-in answer and not an error: the mode is the code "iunk",
    // while the sizes and times are 0.
    EXPECT_EQ(info.displayMode, deckLinkFourCC("iunk"));
    EXPECT_TRUE(info.displayName.isEmpty());
    EXPECT_TRUE(info.displayModeName.isEmpty());
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_EQ(info.frameDuration, 0);
    EXPECT_EQ(info.timeScale, 0);
}

TEST(DeckLinkManager, UniqueNamesNumberFromOneAndDropATakenSuffix)
{
    const QString p = QStringLiteral(" (%1)");
    // A name that is not taken comes back unchanged.
    EXPECT_EQ(makeUniqueName("M", {}, p), "M");
    EXPECT_EQ(makeUniqueName("M", {"M"}, p), "M (1)");
    EXPECT_EQ(makeUniqueName("M", {"M", "M (1)"}, p), "M (2)");
    // The suffix is cut off before counting: "X (1)" is taken, its stem "X" is free and wins. In
    // the next case "X" and "X (1)" are both taken, so the count moves on to 2.
    EXPECT_EQ(makeUniqueName("X (1)", {"X (1)"}, p), "X");
    EXPECT_EQ(makeUniqueName("X (1)", {"X (1)", "X"}, p), "X (2)");
    // The pattern decides what a suffix is: "a.b" does not end in a dot and a number, so the whole
    // name is the stem.
    EXPECT_EQ(makeUniqueName("a.b", {"a.b"}, QStringLiteral(".%1")), "a.b.1");
}

TEST(DeckLinkManager, PixelFormatsHaveNamesAndMapToTheProgramsFormats)
{
    EXPECT_EQ(deckLinkPixelFormatName(0), "Unspecified");
    EXPECT_EQ(deckLinkPixelFormatName(deckLinkFourCC("v210")), "10BitYUV");
    // This format is a plain number, where the others here are four-character codes.
    EXPECT_EQ(deckLinkPixelFormatName(32), "8BitARGB");
    EXPECT_EQ(deckLinkPixelFormatName(deckLinkFourCC("AVdh")), "DNxHR");
    EXPECT_EQ(pixelFormatFromDeckLink(32), PixelFormat::ARGB);
    EXPECT_EQ(pixelFormatFromDeckLink(deckLinkFourCC("2vuy")), PixelFormat::UYVY);
    EXPECT_EQ(pixelFormatFromDeckLink(deckLinkFourCC("BGRA")), PixelFormat::BGRA);
    EXPECT_EQ(pixelFormatFromDeckLink(deckLinkFourCC("v210")), PixelFormat::RGBA);
}
