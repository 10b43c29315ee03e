// The mode tool button: the first mode styles the button, ticks mark the
// current entry, the highlight darkens it, and the pointer over the button
// part is reported.

#include "app/Interface/ov_widgets/ov_customcheckabletoolbutton.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Derives the three image names from the mode's name, so "a" gives a.png, a_on.png and a_off.png.
// The style sheet expected below is spelled out from these.
OV_CustomCheckableToolButton::Mode mode(const char* name)
{
    const QString n = QString::fromLatin1(name);
    return {n, n + QStringLiteral(".png"), n + QStringLiteral("_on.png"), n + QStringLiteral("_off.png")};
}

TEST(CustomCheckableToolButton, TheFirstModeBecomesCurrentAndTheTicksFollowTheCurrentAndHighlightedEntries)
{
    OV_CustomCheckableToolButton button;
    const QString before = button.button()->styleSheet();
    button.setCurrentItemIcon(QStringLiteral(":/icones/menus/tick_qt_win_FFFFFF_11x11.png"));
    EXPECT_EQ(button.button()->styleSheet(), before) << "no mode yet: only stored";
    button.setHighlightedCurrentItemIcon(QStringLiteral(":/icones/menus/tick_qt_win_232323_11x11.png"));
    button.setOtherItemIcon(QStringLiteral(":/icones/misc/vide_11x11.png"));
    // Attached before any mode exists, so the single change counted below is "a" becoming current;
    // adding "b" must not move the index.
    QSignalSpy changed(&button, &OV_CustomCheckableToolButton::currentIndexChanged);
    EXPECT_EQ(button.addMode(mode("a")), 0);
    EXPECT_EQ(button.addMode(mode("b")), 1);
    EXPECT_EQ(button.currentIndex(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(button.button()->styleSheet(),
              QStringLiteral("QPushButton{image: url(a.png);}QPushButton:checked{image: url(a_on.png);}"
                             "QPushButton:disabled{image: url(a_off.png);}"));
    EXPECT_EQ(button.comboBox()->itemData(1, Qt::SizeHintRole).toSize(), QSize(169, 25));
    // Draws the entry's icon at 11x11 and compares it with the image file. Both sides are
    // converted to ARGB32 because QImage's equality is false for different formats, even when the
    // pixels look alike.
    auto shows = [&](int i, const char* image) {
        const QImage expected = QImage(QString::fromLatin1(image)).convertToFormat(QImage::Format_ARGB32);
        return button.comboBox()->itemIcon(i).pixmap(11, 11).toImage().convertToFormat(QImage::Format_ARGB32)
               == expected;
    };
    const char* white = ":/icones/menus/tick_qt_win_FFFFFF_11x11.png";
    const char* dark = ":/icones/menus/tick_qt_win_232323_11x11.png";
    const char* none = ":/icones/misc/vide_11x11.png";
    // A path that doesn't load gives a null image, and two null images compare equal, so the tick
    // checks would prove nothing without this.
    ASSERT_FALSE(QImage(QString::fromLatin1(white)).isNull());
    EXPECT_TRUE(shows(0, white));
    EXPECT_TRUE(shows(1, none));
    // The setters are protected slots: the subclasses and connections use them.
    ASSERT_TRUE(QMetaObject::invokeMethod(&button, "setCurrentIndex", Q_ARG(int, 1)));
    EXPECT_TRUE(button.button()->styleSheet().contains(QStringLiteral("b_on.png")));
    EXPECT_TRUE(shows(0, none));
    EXPECT_TRUE(shows(1, white));
    // The combo box's own signal is emitted directly, so no popup has to open. Highlighting row 0
    // afterwards leaves row 1 current, and its tick must go from dark back to white.
    emit button.comboBox()->highlighted(1);
    EXPECT_TRUE(shows(1, dark)) << "dark tick on the highlighted current entry";
    emit button.comboBox()->highlighted(0);
    EXPECT_TRUE(shows(1, white));

    QSignalSpy toggled(&button, &OV_CustomCheckableToolButton::toggled);
    QSignalSpy clicked(&button, &OV_CustomCheckableToolButton::clicked);
    // Checking from code toggles without counting as a click, so a listener can tell the two
    // apart.
    ASSERT_TRUE(QMetaObject::invokeMethod(&button, "setChecked", Q_ARG(bool, true)));
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(CustomCheckableToolButton, OnlyTheButtonPartReportsThePointer)
{
    OV_CustomCheckableToolButton button;
    QSignalSpy hovered(&button, &OV_CustomCheckableToolButton::hoveredChanged);
    // The events are sent straight to each child, so the result doesn't hang on where the real
    // pointer is. The signal carries one bool: true for the enter, false for the leave.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button.comboBox(), &enter);
    EXPECT_EQ(hovered.count(), 0);
    QCoreApplication::sendEvent(button.button(), &enter);
    QCoreApplication::sendEvent(button.button(), &leave);
    ASSERT_EQ(hovered.count(), 2);
    EXPECT_TRUE(hovered.at(0).at(0).toBool());
    EXPECT_FALSE(hovered.at(1).at(0).toBool());
}

} // namespace
