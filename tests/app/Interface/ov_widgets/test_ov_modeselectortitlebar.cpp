// The mode selector's tab: any button's release is a click, its height
// stays 23 pixels, an empty icon hides the icon for good.

#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

TEST(OV_ModeSelectorTitleBar, EveryReleaseIsAClickAndTheHeightStays)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The layout hands the bar to the window, which deletes it.
    auto* bar = new OV_ModeSelectorTitleBar(nullptr, QStringLiteral("Radial Gradient"));
    layout->addWidget(bar);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    // The window is 200 pixels high and the bar is alone in the layout, so only its own fixed
    // height keeps it at 23.
    EXPECT_EQ(bar->height(), 23);
    EXPECT_EQ(bar->title(), QStringLiteral("Radial Gradient"));
    QSignalSpy clicked(bar, &OV_ModeSelectorTitleBar::TitleBarClicked);
    // One click per button, three signals in all: the bar does not filter by button.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(bar, button);
    EXPECT_EQ(clicked.count(), 3);

    bar->setIcon(QStringLiteral(":/icones/arrows/arrow90_32x32.png"));
    EXPECT_EQ(bar->iconFrame()->styleSheet(), QStringLiteral("image : url(:/icones/arrows/arrow90_32x32.png);"));
    EXPECT_TRUE(bar->iconFrame()->isVisible());
    // An empty path hides the frame. The window has to be shown for these checks, as isVisible()
    // is false for a child of a hidden window.
    bar->setIcon(QString());
    EXPECT_FALSE(bar->iconFrame()->isVisible());
    // A later icon still reaches the style sheet, but the frame stays hidden.
    bar->setIcon(QStringLiteral(":/icones/arrows/arrow0_32x32.png"));
    EXPECT_FALSE(bar->iconFrame()->isVisible());
    EXPECT_EQ(bar->iconFrame()->styleSheet(), QStringLiteral("image : url(:/icones/arrows/arrow0_32x32.png);"));
}
