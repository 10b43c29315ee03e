// The frameless dialogs' title bar: a drag with the left button alone moves
// the window it was given, nothing before it has one; the close button's
// release; the icon's default; hiding the close button keeps the strip.
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Places a frameless window at a known position with the title bar on top, then feeds the bar
// mouse events built by hand, so that the held buttons are exactly those a case names. The bar
// moves only the window handed to it by setTitle, not the parent it was created with. The
// constructor waits until the window has really reached its position, since the expected results
// are absolute screen points.
struct Window
{
    Window()
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(&window);
        bar = new OV_DialogTitleBar(&window);
        layout->addWidget(bar);
        layout->addStretch(1);
        window.setGeometry(300, 200, 400, 200);
        window.show();
        EXPECT_TRUE(OV2::test::spinUntil([&] { return window.isVisible() && window.pos() == QPoint(300, 200); }));
    }
    // A press at the bar's point (20, 10), then a move by (dx, dy) with the
    // given buttons held.
    void drag(Qt::MouseButtons held, int dx, int dy)
    {
        const QPoint start(20, 10);
        QMouseEvent press(QEvent::MouseButtonPress, start, bar->mapToGlobal(start), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        // Global positions are worked out while the window is still in place, so the pointer
        // travels exactly (dx, dy) on the screen.
        const QPoint end = start + QPoint(dx, dy);
        QMouseEvent move(QEvent::MouseMove, end, bar->mapToGlobal(end), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QWidget window;
    OV_DialogTitleBar* bar = nullptr;
};

TEST(DialogTitleBar, DragsItsOwnerWithTheLeftButtonOnly)
{
    struct Case
    {
        const char* name;
        bool owner;
        Qt::MouseButtons held;
        QPoint expected;
    };
    // The window starts at (300, 200) and the drag is (40, 25), so a move that counts ends at
    // (340, 225); the refused ones leave it where it was.
    const Case cases[] = {
        {"left button", true, Qt::LeftButton, QPoint(340, 225)},
        {"left and right buttons", true, Qt::LeftButton | Qt::RightButton, QPoint(300, 200)},
        {"no owner yet", false, Qt::LeftButton, QPoint(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that no drag starts from where the last one ended.
        Window w;
        // setTitle gives the bar its owner along with the text; without the call the drag has
        // nothing to move.
        if (c.owner)
            w.bar->setTitle(&w.window, "Title");
        w.drag(c.held, 40, 25);
        EXPECT_EQ(w.window.pos(), c.expected);
    }
}

TEST(DialogTitleBar, TitleIconAndCloseButton)
{
    OV_DialogTitleBar bar;
    EXPECT_EQ(bar.title(), "Hello world!");
    EXPECT_EQ(bar.ownerWindow(), nullptr);
    QWidget owner;
    bar.setTitle(&owner, "Preferences");
    EXPECT_EQ(bar.title(), "Preferences");
    EXPECT_EQ(bar.ownerWindow(), &owner);

    EXPECT_EQ(bar.iconStyleSheet(), "border-image : url(:/icones/logo/hexagone-01.png) 0 0 0 0 stretch stretch;");
    bar.setIcon(":/icones/text/type.png");
    // The path is put into a fixed border-image rule, and the new rule replaces the old one
    // completely.
    EXPECT_EQ(bar.iconStyleSheet(), "border-image : url(:/icones/text/type.png) 0 0 0 0 stretch stretch;");
    bar.setIcon("");
    EXPECT_TRUE(bar.iconStyleSheet().contains("hexagone-01.png"));

    // Without focus of its own, the button does not take the keyboard from the dialog's fields
    // when it is clicked.
    EXPECT_EQ(bar.closeButton()->focusPolicy(), Qt::NoFocus);
    QSignalSpy released(&bar, &OV_DialogTitleBar::closePbReleased);
    bar.show();
    QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
    EXPECT_EQ(released.count(), 1);

    auto* strip = bar.findChild<QWidget*>("frame_titleBar");
    ASSERT_TRUE(strip);
    bar.setCloseButtonVisible(false);
    // isHidden tells whether the button itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(bar.closeButton()->isHidden());
    // The height is pinned from both sides at 38, so a layout can neither collapse nor stretch the
    // strip once the button is gone.
    EXPECT_EQ(strip->height(), 38);
    EXPECT_EQ(strip->minimumHeight(), 38);
    EXPECT_EQ(strip->maximumHeight(), 38);
    EXPECT_EQ(bar.title(), "Preferences");
}

} // namespace
