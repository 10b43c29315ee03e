// The shortcuts list: 51 rows with Output hidden and the last General row
// "Quit Orvane", the hidden Cmd set, tables that take no focus nor
// selection, the wheel over a table scrolling the list, Escape hiding it at
// its scroll; its look on screen (QScreen::grabWindow).
#include "app/Help/ov_shortcutswindow.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

// Builds the shortcuts window afresh in each test and checks it from three sides: the contents of
// its tables, its scrolling, and its colours on screen. The tables come from the window's own
// accessor, while the hidden Cmd set is reached by object name. The scrolling test compares
// positions with each other, so it does not depend on how far a wheel step moves the list.
TEST(ShortcutsWindow, RowsSectionsAndHiddenSets)
{
    OV_ShortcutsWindow window(nullptr);
    window.show();
    const QList<QTableWidget*> tables = window.shownTables();
    // Stops the test here on a wrong count, since first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(tables.size(), 9);
    int rows = 0;
    QStringList visible;
    for (QTableWidget* t : tables) {
        rows += t->rowCount();
        // isHidden() tells only of an explicit hide, so a table scrolled out of sight still counts
        // as visible. The row sum above takes in the hidden table too: nine tables are counted,
        // eight headings collected.
        if (!t->isHidden())
            visible << t->horizontalHeaderItem(0)->text();
        EXPECT_EQ(t->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(t->selectionMode(), QAbstractItemView::NoSelection);
        EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(t->verticalHeader()->isHidden());
        EXPECT_TRUE(t->item(0, 0)->font().bold());
    }
    EXPECT_EQ(rows, 51);
    EXPECT_EQ(visible, QStringList({"General commands", "Drawing shapes", "Creative tools", "Moving & resizing shapes",
                                    "Layers", "Sequencer", "View", "External controls"}));
    QTableWidget* general = tables.first();
    EXPECT_EQ(general->rowCount(), 15);
    EXPECT_EQ(general->item(14, 0)->text(), "Ctrl + Q");
    EXPECT_EQ(general->item(14, 1)->text(), "Quit Orvane");
    EXPECT_EQ(tables.last()->item(0, 0)->text(), "Ctrl + /");

    auto* mac = window.findChild<QWidget*>("widget_mac");
    ASSERT_TRUE(mac);
    EXPECT_TRUE(mac->isHidden());
    auto* generalMac = window.findChild<QTableWidget*>("table_generalMac");
    ASSERT_TRUE(generalMac);
    // One row fewer than the shown General table, so its last row is 13 where the other's is 14.
    EXPECT_EQ(generalMac->rowCount(), 14);
    EXPECT_EQ(generalMac->item(0, 0)->text(), "Cmd + N");
    EXPECT_EQ(generalMac->item(13, 1)->text(), "Quit Orvane");
    EXPECT_EQ(window.findChild<QTableWidget*>("table_layersMac")->item(0, 0)->text(), "Cmd + Backspace");

    // Clicking a row selects nothing.
    QTest::mouseClick(general->viewport(), Qt::LeftButton, Qt::NoModifier, general->visualItemRect(general->item(2, 1)).center());
    EXPECT_TRUE(general->selectedItems().isEmpty());
}

TEST(ShortcutsWindow, TheWheelOverATableScrollsTheListAndEscapeKeepsThePlace)
{
    OV_ShortcutsWindow window(nullptr);
    window.show();
    QScrollBar* outer = window.scrollArea()->verticalScrollBar();
    // The scroll bar has no range until the layout has run; a wheel turn before that could not
    // move the list.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return outer->maximum() > 0; }));
    EXPECT_EQ(outer->value(), 0);
    QTableWidget* table = window.shownTables().first();
    const QPoint at = table->viewport()->rect().center();
    // An angle delta of -120 is one notch towards the user. It goes to the viewport, where a
    // scroll area takes its wheel events.
    QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    EXPECT_GT(outer->value(), 0);
    const int place = outer->value();

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.show();
    // Hiding does not destroy the window, so the scroll bar pointer taken earlier still holds.
    EXPECT_EQ(outer->value(), place);
}

TEST(ShortcutsWindow, OnScreenThePanelAndTitleStripHaveTheirColours)
{
    OV_ShortcutsWindow window(nullptr);
    window.move(120, 60);
    window.show();
    const QWidget* panel = window.findChild<QWidget*>("frame_content");
    const QWidget* strip = panel->findChild<QWidget*>("frame_titleBar");
    // Sampled near the lower left corner, 4 px in and 8 px up from the bottom edge.
    EXPECT_TRUE(OV2::test::waitForColourAt(panel, QPoint(4, panel->height() - 8), QColor("#2c2c2c")));
    EXPECT_TRUE(OV2::test::waitForColourAt(strip, QPoint(strip->width() / 2, 5), QColor("#343434")));
}

} // namespace
