// The phase editor in a shown window: slider and box follow each other in
// their two units; a drag or a typed value is one edit in slider units;
// setters and ressource values are not edits; grouped editors share it.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "src/ressource/ressourceclient.h"

#include "support/testsupport.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <thread>

namespace test_ov_widget_phase {

using OV2::test::sliderHandleAt;
using OV2::test::spinUntil;

// Exercises a phase editor through its slider, its box, its setters, a client used from another
// thread and a group. The slider's whole numbers are the unit of values(), of setValue() and of
// the edits, while the box shows a hundredth of them in the default range: 25 on the slider is
// 0.25 in the box. Typing needs an active window, which the fixture waits for.
struct Shown
{
    Shown()
    {
        editor.resize(300, 22);
        editor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
        editor.activateWindow();
        EXPECT_TRUE(spinUntil([&] { return editor.isActiveWindow(); }));
    }
    OV_Widget_Phase editor;
};

TEST(OV_Widget_Phase, SliderAndBoxFollowEachOtherAndTypingIsAnEdit)
{
    Shown s;
    s.editor.setValue(25);
    EXPECT_FLOAT_EQ(s.editor.spinBox()->value(), 0.25f);
    EXPECT_EQ(s.editor.values(), std::list<int> {25});
    QSignalSpy edited(&s.editor, &OV_Widget_Phase::valueEdited);
    OV2::LearnableDoubleSpinBox* box = s.editor.spinBox();
    box->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("0.1"));
    QTest::keyClick(box, Qt::Key_Return);
    // The typed 0.1 becomes 10 on the slider, and the edit reports 25 to 10, not 0.25 to 0.1.
    EXPECT_EQ(s.editor.slider()->value(), 10);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 25.f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 10.f);
}

TEST(OV_Widget_Phase, ADragIsOneEditAndSettersNone)
{
    Shown s;
    QSignalSpy changed(&s.editor, &OV_Widget_Phase::valueChanged);
    QSignalSpy edited(&s.editor, &OV_Widget_Phase::valueEdited);
    QSlider* slider = s.editor.slider();
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 0));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 15));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 30));
    // The box catches up with the slider through the event loop, so the test lets it settle before
    // the button goes up.
    ASSERT_TRUE(spinUntil([&] { return s.editor.sliderPositionFromSpinBox() == slider->value(); }));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 30));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 0.f);
    EXPECT_NEAR(edited[0][1].toFloat(), 30.f, 2.f);
    EXPECT_GE(changed.count(), 1);
    const QPoint here = sliderHandleAt(slider, slider->value());
    QTest::mousePress(slider, Qt::LeftButton, {}, here);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, here);
    EXPECT_EQ(edited.count(), 1);

    const int before = changed.count();
    // 80 lies above the default maximum: slider and box stop at 50 and 0.5, with one change
    // reported. Setting 50 afterwards is therefore no change.
    s.editor.setValue(80);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_FLOAT_EQ(s.editor.spinBox()->value(), 0.5f);
    EXPECT_EQ(changed.count(), before + 1);
    s.editor.setValue(50);
    EXPECT_EQ(changed.count(), before + 1) << "the value shown";
    EXPECT_EQ(edited.count(), 1);
}

TEST(OV_Widget_Phase, RessourceValuesReachItOnTheGuiThreadWhileItLives)
{
    auto editor = std::make_unique<OV_Widget_Phase>();
    OV2::RessourceClient* client = editor->ressourceClient();
    std::thread pusher([client] {
        client->setValue(OV2::AnyValue(20));
        client->setValue(OV2::AnyValue(1.5f));
    });
    // The thread uses a plain pointer to the client, so it is joined while the editor still
    // exists. Both values have been sent by then and reach the editor as the event loop runs.
    pusher.join();
    EXPECT_TRUE(spinUntil([&] { return editor->values() == std::list<int> {20}; }));
    // Further rounds give the float, sent second, time to arrive. Without them the check could
    // pass merely because it was still on its way.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(editor->values(), std::list<int> {20}) << "a float is dropped";
}

TEST(OV_Widget_Phase, RangesAndGroups)
{
    OV_Widget_Phase a;
    OV_Widget_Phase b;
    b.setPercentRange();
    EXPECT_EQ(b.slider()->maximum(), 100);
    EXPECT_FLOAT_EQ(b.spinBox()->maximum(), 100.f);
    // The same slider units mean different things by range: here 200 steps span 2 seconds, so 150
    // shows as 1.5, whereas the percent range maps 100 to 100.
    b.setSecondsRange();
    EXPECT_EQ(b.slider()->maximum(), 200);
    EXPECT_FLOAT_EQ(b.spinBox()->maximum(), 2.f);
    b.setValue(150);
    EXPECT_FLOAT_EQ(b.spinBox()->value(), 1.5f);

    OV_Widget_Phase c;
    // Declared after its members, the group is destroyed before them.
    OV2::ControlsGroup<OV_Widget_Phase> group;
    group.addMember(&a);
    group.addMember(&c);
    a.setValue(-20);
    EXPECT_EQ(c.sliderPositionFromSpinBox(), -20);
}

} // namespace test_ov_widget_phase
