// The group colour palette and its pop-up.

#include "app/Groups/ov_groupcolorchoice.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The palette has 30 entries, so 30 gives entry 0 and 59 gives entry 29. In C++ both -1 % 30 and
// -31 % 30 are -1, and a negative remainder gives the first entry.
TEST(GroupColorChoice, ColoursWrapAroundThePaletteAndNegativeRemaindersGiveTheFirst)
{
    struct Case
    {
        int index;
        const char* colour;
    };
    const Case cases[] = {{0, "#ffffff"}, {11, "#0000ff"}, {29, "#200845"}, {30, "#ffffff"},
                          {31, "#2c8fc6"}, {59, "#200845"}, {-1, "#ffffff"}, {-31, "#ffffff"}};
    for (const Case& c : cases)
        EXPECT_EQ(OV_GroupColorChoice::colorAt(c.index).name(), QString::fromLatin1(c.colour)) << c.index;
}

// An unknown colour and white both give 0, so the result alone does not tell whether the colour
// was found.
TEST(GroupColorChoice, IndexOfAnUnknownColourIsTheFirstEntry)
{
    EXPECT_EQ(OV_GroupColorChoice::indexOf(QColor("#123456")), 0);
    EXPECT_EQ(OV_GroupColorChoice::indexOf(QColor("#FFFFFF")), 0);
    EXPECT_EQ(OV_GroupColorChoice::indexOf(QColor("#0000FF")), 11);
    EXPECT_EQ(OV_GroupColorChoice::indexOf(QColor("#200845")), 29);
}

TEST(GroupColorChoice, ReleasingASwatchEmitsItsColourAndClosesThePopup)
{
    OV_GroupColorChoice choice(nullptr);
    EXPECT_EQ(choice.icons().size(), 30);
    const QList<QPushButton*> buttons = choice.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 30);
    choice.show();
    // The pop-up has to be really shown first, or finding it hidden afterwards would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&choice, 30000));
    QSignalSpy sent(&choice, &OV_GroupColorChoice::sendColor);
    // Row 1, column 1 of the grid.
    emit buttons.at(11)->released();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<QColor>(), QColor("#0000FF"));
    EXPECT_FALSE(choice.isVisible());
    EXPECT_TRUE(buttons.at(11)->styleSheet().contains(QStringLiteral("background-color : #0000ff; ")));
}
