// The shared colour picker: placed beside its anchor (or left of it when the
// right has no room), one client at a time, closed by a press outside it,
// and the hexadecimal field typed into as a person does.

#include "app/qml/colorpicker.h"

#include "app/Interface/ov_widgets/support_colorpicker.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace test_colorpicker {

using OV2::test::spinUntil;

// Each test builds at least one Opened, which shows a small plain widget and then the picker for a
// given anchor and starting colour, and waits until both are exposed. The test then sends presses
// or key strokes and spins the event loop until the colorChanged count it expects is reached.
// Opened does not own the picker: a further ColorPicker::open gives the same object, so the
// destructor hides it and does not delete it.
struct Opened
{
    explicit Opened(const QRect& anchor, const QColor& color = QColor(Qt::red))
    {
        outside.setGeometry(20, 20, 60, 40);
        outside.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&outside, 30000));
        picker = OV2::ColorPicker::open(color, anchor);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker, 30000));
    }
    ~Opened() { picker->hide(); }
    QWidget outside;
    OV2::ColorPicker* picker = nullptr;
};

TEST(ColorPicker, StandsBesideItsAnchorInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The inner braces end this Opened, and so hide the picker, before the second anchor is
        // tried.
        Opened o(QRect(300, 200, 34, 18));
        // To the right, x is the anchor's left plus its width plus a gap of 20, here 354; the tops
        // are level.
        EXPECT_EQ(o.picker->pos(), QPoint(300 + 34 + 20, 200));
        EXPECT_EQ(o.picker->selectedColor(), QColor(Qt::red));
    }
    // No room on the right: its right edge 20 pixels left of the anchor.
    Opened o(QRect(screen.right() - 50, 200, 34, 18));
    // This anchor ends 16 pixels short of screen.right(), less than the gap of 20 alone, so the
    // picker has to go left.
    EXPECT_EQ(o.picker->pos().x(), screen.right() - 50 - o.picker->width() - 20);
    EXPECT_EQ(o.picker->pos().y(), 200);
}

TEST(ColorPicker, OneClientAtATimeAndAPressOutsideClosesIt)
{
    Opened o(QRect(300, 200, 34, 18));
    int first = 0;
    QObject::connect(o.picker, &OV2::ColorPicker::colorChanged, [&first] { ++first; });
    QSignalSpy hidden(o.picker, &OV2::QmlDialog::hidden);
    OV2::test::pickInSquare(o.picker, 0.5, 0.5);
    ASSERT_TRUE(spinUntil([&] { return first == 1; }));
    EXPECT_TRUE(o.picker->isVisible()) << "a press inside keeps it open";

    OV2::ColorPicker* again = OV2::ColorPicker::open(QColor(Qt::blue), QRect(300, 200, 34, 18));
    EXPECT_EQ(again, o.picker);
    // This spy has to be made after the second open, which drops the connections of colorChanged
    // made before it.
    QSignalSpy second(o.picker, &OV2::ColorPicker::colorChanged);
    OV2::test::pickInSquare(o.picker, 0.0, 0.0);
    ASSERT_TRUE(spinUntil([&] { return second.count() == 1; }));
    EXPECT_EQ(first, 1) << "the first client was forgotten";
    // The top left corner of the square is white for any hue, so the blue just given does not show
    // in the result.
    EXPECT_EQ(second[0][0].value<QColor>().rgba(), QColor(Qt::white).rgba());

    ASSERT_TRUE(OV2::test::closePickerByPressOn(o.picker, &o.outside));
    // The picker has been hidden by now; the count stays 0 because this spy was connected before
    // the second open.
    EXPECT_EQ(hidden.count(), 0) << "open dropped the earlier connections of hidden too";
}

TEST(ColorPicker, TheHexadecimalFieldTakesAColourWithItsOpacity)
{
    Opened o(QRect(300, 200, 34, 18));
    QSignalSpy changed(o.picker, &OV2::ColorPicker::colorChanged);
    QQuickItem* field = o.picker->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("hexInput"));
    ASSERT_NE(field, nullptr);
    // The field puts the opacity last, as RRGGBBAA, unlike Qt's own #AARRGGBB names.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("FF0000FF"));
    o.picker->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return o.picker->isActiveWindow(); }));
    const QPoint at = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
    QTest::mouseClick(o.picker->view(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    // Emptied first, so that the typed digits do not join the FF0000FF already there.
    field->setProperty("text", QString());
    QTest::keyClicks(o.picker->view(), QStringLiteral("00FF0080"));
    QTest::keyClick(o.picker->view(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
    // The last pair typed, 80, is 128 in decimal and becomes the alpha. Comparing rgba() looks at
    // the 8-bit channels only, not at how each QColor stores them.
    EXPECT_EQ(changed[0][0].value<QColor>().rgba(), QColor(0, 255, 0, 128).rgba());
    EXPECT_EQ(o.picker->selectedColor().rgba(), QColor(0, 255, 0, 128).rgba());
}

} // namespace test_colorpicker
