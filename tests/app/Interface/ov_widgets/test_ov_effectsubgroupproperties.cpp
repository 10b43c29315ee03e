// The editors' wheel filter with the real wheel of the X server (xdotool):
// over a slider, or over a spin box without the keyboard focus, the wheel
// leaves the control alone and scrolls the panel; a focused box steps.

#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"

#include "app/Interface/ov_widgets/support_scrollpanel.h"
#include "support/testsupport.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace test_ov_effectsubgroupproperties {

using OV2::test::spinUntil;

TEST(OV_EffectSubGroupProperties, TheWheelScrollsThePanelUnlessABoxHasTheFocus)
{
    auto* editor = new OV_Widget_Phase;
    OV2::test::ScrollPanel scroll(editor);
    ASSERT_TRUE(scroll.exposed);
    ASSERT_TRUE(scroll.active);
    QScrollArea& panel = scroll.panel;
    editor->setValue(10);
    // The box, the only control that takes the focus, got it with the window.
    panel.setFocus();
    ASSERT_TRUE(spinUntil([&] { return !editor->spinBox()->hasFocus(); }));
    QScrollBar* bar = scroll.bar();

    for (QWidget* over : {static_cast<QWidget*>(editor->slider()), static_cast<QWidget*>(editor->spinBox())}) {
        bar->setValue(0);
        if (!OV2::test::realWheelDown(over))
            GTEST_SKIP() << "needs an X server and xdotool";
        EXPECT_TRUE(spinUntil([&] { return bar->value() > 0; })) << over->objectName().toStdString();
        EXPECT_EQ(editor->values(), std::list<int> {10}) << over->objectName().toStdString();
    }

    // A focused box takes the wheel.
    bar->setValue(0);
    editor->spinBox()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return editor->spinBox()->hasFocus(); }));
    const QPoint p = editor->spinBox()->rect().center();
    QWheelEvent wheel(p, editor->spinBox()->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(editor->spinBox(), &wheel);
    EXPECT_EQ(editor->values(), std::list<int> {11});
    EXPECT_EQ(bar->value(), 0);
}

} // namespace test_ov_effectsubgroupproperties
