// A settings section's head: any release is a click, and the double rule
// takes the width the title leaves.

#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

TEST(OV_SettingsSectionTitleBar, EveryReleaseIsAClickAndTheRuleFillsTheRow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the bar gets the full window width, which the sums below rely on.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new OV_SettingsSectionTitleBar(nullptr, QStringLiteral("Speed"));
    layout->addWidget(bar);
    window.resize(400, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    QSignalSpy clicked(bar, &OV_SettingsSectionTitleBar::TitleBarClicked);
    QTest::mouseClick(bar, Qt::RightButton);
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(bar->doubleLine()->height(), 2);
    // For 400 pixels the rule must be wider than 289, for 600 wider than 489. The 80 is an
    // allowance for the title, so the check does not depend on exact font metrics.
    EXPECT_GT(bar->doubleLine()->width(), 400 - 16 - 5 - 10 - 80) << "all but the icon, spacers and title";
    window.resize(600, 40);
    // The layout passes the new width on through events, so they have to run before measuring.
    QCoreApplication::processEvents();
    EXPECT_GT(bar->doubleLine()->width(), 600 - 16 - 5 - 10 - 80);
}
