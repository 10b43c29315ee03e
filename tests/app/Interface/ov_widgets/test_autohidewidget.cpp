// The auto-hide panel under Xvfb, with real presses through QTest.

#include "app/Interface/ov_widgets/autohidewidget.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

// Lays out a window with a checkable anchor button, a plain area and the panel, placed so that
// they do not overlap and a click reaches just the one it is aimed at. The window owns all three
// as children, and setShowButton ties the anchor's checked state to the panel's visibility before
// anything is shown.
struct AutoHideTest : ::testing::Test
{
    QWidget window;
    QPushButton* anchor = new QPushButton(QStringLiteral("anchor"), &window);
    QWidget* elsewhere = new QWidget(&window);
    OV2::AutoHideWidget* panel = new OV2::AutoHideWidget(&window);
    void SetUp() override
    {
        window.resize(400, 300);
        anchor->setGeometry(0, 0, 80, 30);
        elsewhere->setGeometry(0, 200, 100, 100);
        panel->setGeometry(150, 50, 200, 100);
        anchor->setCheckable(true);
        panel->setShowButton(anchor);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    }
};

TEST_F(AutoHideTest, ShownByItsAnchorAndClosedByAPressOutside)
{
    anchor->setChecked(true);
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(panel->isVisible()) << "a press inside keeps it";
    QTest::mouseClick(elsewhere, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(anchor->isChecked()) << "hiding unchecks the anchor";

    // The same rule when the panel is hidden by a direct call instead of a press outside.
    anchor->setChecked(true);
    panel->hide();
    EXPECT_FALSE(anchor->isChecked());

    // A deleted child leaves its parent's list, so the window will not delete it again; the panel
    // must drop its pointer too.
    delete anchor;
    anchor = nullptr;
    EXPECT_EQ(panel->showButton(), nullptr);
    panel->show();
    QTest::mouseClick(elsewhere, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(panel->isVisible()) << "closes without its anchor";
}

} // namespace
