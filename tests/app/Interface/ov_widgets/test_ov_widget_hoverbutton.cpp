// The hover button names itself to its receiver: the pointer coming over it
// and a release on it carry the button, the pointer leaving it does not.
// The pointer moves on the X server (xdotool).

#include "app/Interface/ov_widgets/ov_widget_hoverbutton.h"

#include "support/realclick.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

TEST(OV_Widget_HoverButton, ThePointerAndAReleaseReportTheButton)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* first = new OV_Widget_HoverButton(&window);
    auto* second = new OV_Widget_HoverButton(&window);
    first->setFixedSize(80, 40);
    second->setFixedSize(80, 40);
    row->addWidget(first);
    row->addWidget(second);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    qRegisterMetaType<OV_Widget_HoverButton*>();
    QSignalSpy hovered(first, &OV_Widget_HoverButton::hovered);
    QSignalSpy left(first, &OV_Widget_HoverButton::left);
    QSignalSpy released(first, &OV_Widget_HoverButton::releasedInternal);
    QSignalSpy clicked(first, &QPushButton::clicked);

    if (!OV2::test::clickWidget(first))
        GTEST_SKIP() << "no X server with xdotool";
    ASSERT_TRUE(OV2::test::spinUntil([&] { return released.count() == 1; }));
    ASSERT_GE(hovered.count(), 1);
    EXPECT_EQ(hovered.last()[0].value<OV_Widget_HoverButton*>(), first);
    EXPECT_EQ(released.last()[0].value<OV_Widget_HoverButton*>(), first);
    EXPECT_EQ(clicked.count(), 1) << "the button's own click still comes";
    EXPECT_EQ(left.count(), 0);

    ASSERT_TRUE(OV2::test::clickWidget(second));
    EXPECT_TRUE(OV2::test::spinUntil([&] { return left.count() == 1; }));
    EXPECT_EQ(released.count(), 1) << "a release on the other button is the other's";
}
