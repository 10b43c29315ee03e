// The about box: fixed 490 x 400, no system frame nor help button, the
// version line, its links taken from the settings, its look on screen
// (QScreen::grabWindow).
#include "app/Help/ov_about.h"
#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Builds the about box without a parent and checks its fixed size, window flags, texts, link and
// title colour. The size test asks for 800 x 700, which the equal minimum and maximum sizes clamp
// back to 490 x 400.
TEST(About, FixedSizeVersionAndTitle)
{
    OV_About about(nullptr);
    EXPECT_EQ(about.minimumSize(), QSize(490, 400));
    EXPECT_EQ(about.maximumSize(), QSize(490, 400));
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(about.versionLabel()->text(), "Version 2.12.8");
    EXPECT_EQ(about.titleBar()->title(), "About Orvane");
    about.show();
    about.resize(800, 700);
    EXPECT_EQ(about.size(), QSize(490, 400));
}

TEST(About, TheBottomLinesCarryTheConfiguredAddresses)
{
    QSettings& store = OV2::currentSettings().store();
    store.setValue(OV2::webLinkKey(OV2::WebLink::LegalNotices), "https://example.org/legal");
    OV_About about(nullptr);
    // Removed right after construction, because the box has taken the address by then and the
    // store is shared with other tests. Doing it before the checks means a failing ASSERT cannot
    // leave the address behind.
    store.remove(OV2::webLinkKey(OV2::WebLink::LegalNotices));
    auto* legal = about.findChild<QLabel*>("label");
    ASSERT_TRUE(legal);
    EXPECT_TRUE(legal->text().contains("href=\"https://example.org/legal\""));
    EXPECT_TRUE(legal->text().contains("#ffb11b"));
    EXPECT_EQ(OV2::webLinkAddress(OV2::WebLink::Website), ""); // empty unless set
}

TEST(About, OnScreenTheTitleStripHasItsColour)
{
    OV_About about(nullptr);
    about.move(150, 150);
    about.show();
    const QWidget* strip = about.titleBar()->findChild<QWidget*>("frame_titleBar");
    // Samples the middle of the strip, 5 pixels below its top edge, and waits because the window
    // may not be painted yet.
    EXPECT_TRUE(OV2::test::waitForColourAt(strip, QPoint(strip->width() / 2, 5), QColor("#343434")));
}

} // namespace
