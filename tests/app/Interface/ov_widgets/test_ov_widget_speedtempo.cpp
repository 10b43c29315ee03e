// The multiplier slider: five steps with their read-outs, x4 at the right
// end; a gesture that ends on another step is one edit, one that comes
// back is none; the setter never edits and takes x1 for an unknown value.

#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"
#include "tests/app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using OV2::test::sliderHandleAt;

TEST(OV_widget_speedtempo, StepsAndReadOuts)
{
    const struct
    {
        int position;
        float multiplier;
        const char* text;
    } steps[] = {{0, 4, " x 4"}, {1, 2, " x 2"}, {2, 1, " x 1"}, {3, 0.5f, " / 2"}, {4, 0.25f, " / 4"}};
    OV_widget_speedtempo editor;
    EXPECT_EQ(editor.editorName(), QStringLiteral("speedtempo"));
    EXPECT_EQ(editor.tempoMultiplier(), 1.0f);
    EXPECT_EQ(editor.readOutLabel()->text(), QStringLiteral(" x 1"));
    QSignalSpy changed(&editor, &OV_EffectSubGroupProperties::valueChanged);
    QSignalSpy edited(&editor, &OV_widget_speedtempo::valueEdited);
    for (const auto& s : steps) {
        editor.setTempoMultiplier(s.multiplier);
        EXPECT_EQ(editor.values(), std::list<int>{s.position});
        EXPECT_EQ(editor.tempoMultiplier(), s.multiplier);
        EXPECT_EQ(editor.readOutLabel()->text(), QString::fromLatin1(s.text));
    }
    EXPECT_EQ(changed.count(), 5);
    for (float wrong : {0.0f, 8.0f, 3.0f}) {
        editor.setTempoMultiplier(0.25f);
        editor.setTempoMultiplier(wrong);
        EXPECT_EQ(editor.tempoMultiplier(), 1.0f) << wrong;
    }
    editor.setTempoMultiplier(0.25f + 1e-9f);
    EXPECT_EQ(editor.values(), std::list<int>{4});
    EXPECT_EQ(edited.count(), 0);
    // Through the meta-object, the multiplier of a position comes back as the
    // slot's result: x1 for a position of no step.
    float multiplier = 0.f;
    ASSERT_TRUE(QMetaObject::invokeMethod(&editor, "valueToTempoMultiplier", Q_RETURN_ARG(float, multiplier),
                                          Q_ARG(int, 9)));
    EXPECT_EQ(multiplier, 1.0f);
    ASSERT_TRUE(QMetaObject::invokeMethod(&editor, "valueToTempoMultiplier", Q_RETURN_ARG(float, multiplier),
                                          Q_ARG(int, 0)));
    EXPECT_EQ(multiplier, 4.0f);
}

TEST(OV_widget_speedtempo, AGestureThatEndsElsewhereIsOneEdit)
{
    OV_widget_speedtempo editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    QSlider* slider = editor.slider();
    // x4 sits at the right end.
    EXPECT_GT(sliderHandleAt(slider, 0).x(), sliderHandleAt(slider, 4).x());
    QSignalSpy changed(&editor, &OV_EffectSubGroupProperties::valueChanged);
    QSignalSpy edited(&editor, &OV_widget_speedtempo::valueEdited);

    // x1 to x4 and back before the release: changes, no edit.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, sliderHandleAt(slider, 2));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 1));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 0));
    EXPECT_EQ(editor.tempoMultiplier(), 4.0f);
    OV2::test::dragMove(slider, sliderHandleAt(slider, 1));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, sliderHandleAt(slider, 2));
    EXPECT_EQ(editor.tempoMultiplier(), 1.0f);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(edited.count(), 0);

    // A press and release on the handle: nothing.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, sliderHandleAt(slider, 2));
    EXPECT_EQ(edited.count(), 0);

    // One step to x2.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, sliderHandleAt(slider, 2));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 1));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, sliderHandleAt(slider, 1));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toFloat(), 1.0f);
    EXPECT_EQ(edited[0][1].toFloat(), 2.0f);
    EXPECT_EQ(editor.readOutLabel()->text(), QStringLiteral(" x 2"));
}

TEST(OV_widget_speedtempo, GroupedSlidersShareTheMultiplier)
{
    OV_widget_speedtempo a;
    OV_widget_speedtempo b;
    OV2::ControlsGroup<OV_widget_speedtempo> group;
    group.addMember(&a);
    group.addMember(&b);
    QSignalSpy bEdited(&b, &OV_widget_speedtempo::valueEdited);
    a.setTempoMultiplier(0.5f);
    EXPECT_EQ(b.tempoMultiplier(), 0.5f);
    b.setTempoMultiplier(4.0f);
    EXPECT_EQ(a.tempoMultiplier(), 4.0f);
    EXPECT_EQ(bEdited.count(), 0);
}
