// The random colours editor in a shown window: rows added by the + with a
// random colour and weight 5, the bounds of 2 and 10 rows, indices after a
// removal, a rebuild by the owner, and folding the rows.

#include "app/Interface/ov_widgets/colorvec4.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_randomcolor.h"
#include "app/Interface/ov_widgets/ov_widget_randomcoloritem.h"

#include "app/Interface/ov_widgets/support_colorpicker.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

namespace test_ov_widget_randomcolor {

using OV2::test::spinUntil;

// Runs the random colours editor from a window filled with a chosen number of rows and follows
// rows and signals through adding, removing, recolouring and weighing. Signals name a row by its
// index at that moment, so a removal shifts the rows behind it. Weights and colour reports arrive
// through the event loop, which is why the fixture and the tests wait for them before going on. As
// elsewhere, an edit signal carries index, old value and new value.
struct Shown
{
    // The swatches open the picker as in the main window.
    OV2::test::ColorPickerInstalled pickerOpener;
    explicit Shown(int rows)
    {
        window.setGeometry(100, 100, 300, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addStretch();
        // Hues 30 degrees apart keep the rows distinct; ten rows end at 270, within the range
        // fromHsv() takes.
        for (int i = 0; i < rows; ++i)
            editor->addColorButton(QColor::fromHsv(i * 30, 255, 255), false, 5, 255);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        // The rows' weights settle through the event loop.
        EXPECT_TRUE(spinUntil([&] {
            for (OV_Widget_RandomColorItem* row : editor->rows())
                if (row->spinBox()->value() != 5.f)
                    return false;
            return true;
        }));
    }
    // The picker is reached through a static call and is not part of this window, so an open one
    // is hidden here rather than left for the next test. existing() may give null when no picker
    // was opened.
    ~Shown()
    {
        if (OV2::ColorPicker* picker = OV2::ColorPicker::existing())
            picker->hide();
    }
    // isVisible() also needs every parent to be shown, so with the rows folded this count would be
    // 0.
    int visibleDeleteButtons() const
    {
        int n = 0;
        for (OV_Widget_RandomColorItem* row : editor->rows())
            n += row->deleteButton()->isVisible() ? 1 : 0;
        return n;
    }
    // Declared after the picker opener, the window and its swatches are destroyed before it.
    QWidget window;
    OV_Widget_RandomColor* editor = new OV_Widget_RandomColor;
};

TEST(OV_Widget_RandomColor, ThePlusAddsARandomOpaqueRowOfWeightFive)
{
    Shown s(3);
    // Folds the rows first, so that the unfolding checked after the click is the work of the plus
    // button.
    s.editor->hideOrShowColorSettings();
    ASSERT_TRUE(s.editor->rowsSection()->isHidden());
    QSignalSpy changed(s.editor, &OV_EffectSubGroupProperties::valueChanged);
    QSignalSpy added(s.editor, &OV_Widget_RandomColor::onColorAdd);
    QSignalSpy colour(s.editor, &OV_Widget_RandomColor::onColorChanged);
    QSignalSpy weight(s.editor, &OV_Widget_RandomColor::onColorWeightChanged);

    QTest::mouseClick(s.editor->addButton(), Qt::LeftButton);
    ASSERT_EQ(s.editor->rows().size(), 4u);
    OV_Widget_RandomColorItem* row = s.editor->rows().back();
    EXPECT_EQ(row->color().alpha(), 255);
    EXPECT_EQ(row->weight(), 5);
    EXPECT_GE(changed.count(), 1);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].value<glm::vec4>(), OV2::toVec4(row->color()));
    EXPECT_FALSE(s.editor->rowsSection()->isHidden()) << "the release unfolds the rows";

    // The new row reports its colour and weight only once the event loop runs. Both carry index 3,
    // the fourth row counted from 0.
    ASSERT_TRUE(spinUntil([&] { return weight.count() >= 1 && colour.count() >= 1; }));
    EXPECT_EQ(weight.last()[0].value<size_t>(), 3u);
    EXPECT_EQ(weight.last()[1].toInt(), 5);
    EXPECT_EQ(colour.last()[0].value<size_t>(), 3u);
    EXPECT_EQ(colour.last()[1].value<glm::vec4>(), OV2::toVec4(row->color()));
    EXPECT_EQ(s.visibleDeleteButtons(), 4);
}

TEST(OV_Widget_RandomColor, KeepsBetweenTwoAndTenRows)
{
    Shown s(10);
    QSignalSpy added(s.editor, &OV_Widget_RandomColor::onColorAdd);
    QSignalSpy changed(s.editor, &OV_EffectSubGroupProperties::valueChanged);
    // With ten rows the plus button is disabled, so the click adds nothing and raises no signal.
    QTest::mouseClick(s.editor->addButton(), Qt::LeftButton);
    EXPECT_EQ(s.editor->rows().size(), 10u);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(s.editor->addButton()->isEnabled());
    // A row's own remove button.
    QTest::mouseClick(s.editor->rows()[4]->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(s.editor->rows().size(), 9u);
    EXPECT_TRUE(s.editor->addButton()->isEnabled());

    // Called without a row, deleteColorButton() removes one of its own choice. The remove buttons
    // show while there are three rows or more and vanish at two, where no removal is allowed.
    while (s.editor->rows().size() > 3)
        s.editor->deleteColorButton();
    EXPECT_EQ(s.visibleDeleteButtons(), 3);
    s.editor->deleteColorButton();
    EXPECT_EQ(s.visibleDeleteButtons(), 0);
    QSignalSpy removed(s.editor, &OV_Widget_RandomColor::onColorRemove);
    // At two rows both forms of the call are refused, and no removal is reported.
    s.editor->deleteColorButton();
    s.editor->deleteColorButton(s.editor->rows().front());
    EXPECT_EQ(s.editor->rows().size(), 2u);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(s.editor->values().empty());
}

TEST(OV_Widget_RandomColor, RowsAreReindexedAfterARemoval)
{
    Shown s(3);
    QSignalSpy removed(s.editor, &OV_Widget_RandomColor::onColorRemove);
    QSignalSpy colour(s.editor, &OV_Widget_RandomColor::onColorChanged);
    QSignalSpy edited(s.editor, &OV_Widget_RandomColor::colorEdited);
    // The pointer is taken before the removal, since afterwards the same row stands at index 1
    // instead of 2.
    OV_Widget_RandomColorItem* third = s.editor->rows()[2];
    s.editor->deleteColorButton(s.editor->rows()[0]);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<size_t>(), 0u);

    // The former third row's colour, edited in the picker.
    third->swatch()->setColor(QColor(0, 0, 128));
    colour.clear();
    QTest::mouseClick(third->swatch(), Qt::LeftButton);
    OV2::ColorPicker* picker = OV2::test::openPicker();
    ASSERT_NE(picker, nullptr);
    // This corner of the square is white, which the edit below reports as a vector of four ones.
    OV2::test::pickInSquare(picker, 0.0, 0.0);
    ASSERT_TRUE(spinUntil([&] { return colour.count() == 1; }));
    EXPECT_EQ(colour[0][0].value<size_t>(), 1u);
    // The change arrives while the picker is still open; the edit is counted after the press on
    // the window has closed it.
    ASSERT_TRUE(OV2::test::closePickerByPressOn(picker, &s.window));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].value<size_t>(), 1u);
    EXPECT_EQ(edited[0][1].value<glm::vec4>(), OV2::toVec4(QColor(0, 0, 128)));
    EXPECT_EQ(edited[0][2].value<glm::vec4>(), glm::vec4(1.f));
}

TEST(OV_Widget_RandomColor, ARebuildSettlesOnTheOwnersWeights)
{
    Shown s(2);
    // Clearing is not bound by the minimum of two rows, so the owner can start again from none.
    s.editor->clearColors();
    EXPECT_TRUE(s.editor->rows().empty());
    QSignalSpy added(s.editor, &OV_Widget_RandomColor::onColorAdd);
    // Rows added by the owner in this way do not raise onColorAdd, unlike those of the plus
    // button.
    s.editor->addColorButton(QColor(1, 2, 3), false, 7, 0);
    s.editor->addColorButton(QColor(4, 5, 6), false, 7, 0);
    EXPECT_EQ(added.count(), 0);
    OV_Widget_RandomColorItem* row = s.editor->rows()[0];
    EXPECT_EQ(row->color(), QColor(1, 2, 3));
    ASSERT_TRUE(spinUntil([&] { return row->spinBox()->value() == 7.f; }));
    // The weight has already reached 7; the extra rounds would let a late update overwrite it, so
    // slider and box are compared only afterwards.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(row->slider()->value(), 7);
    EXPECT_FLOAT_EQ(row->spinBox()->value(), 7.f);
}

TEST(OV_Widget_RandomColor, ADragOrATypedWeightIsOneEdit)
{
    Shown s(2);
    QSignalSpy edited(s.editor, &OV_Widget_RandomColor::colorWeightEdited);
    OV_Widget_RandomColorItem* row = s.editor->rows()[1];
    QSlider* slider = row->slider();
    // The groove, right of the handle: each press moves one page step.
    const QPoint right(slider->width() - 3, slider->height() / 2);
    for (int i = 0; i < 3; ++i) {
        QTest::mousePress(slider, Qt::LeftButton, {}, right);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, right);
        // Waiting for the box lets one step settle before the next press. The weights run 6, 7, 8
        // from the starting 5, so the third edit goes from 7 to 8.
        ASSERT_TRUE(spinUntil([&] { return row->spinBox()->value() == float(6 + i); }));
    }
    ASSERT_EQ(edited.count(), 3);
    EXPECT_EQ(edited[0][0].value<size_t>(), 1u);
    EXPECT_EQ(edited[0][1].toInt(), 5);
    EXPECT_EQ(edited[0][2].toInt(), 6);
    EXPECT_EQ(edited[2][1].toInt(), 7);
    EXPECT_EQ(edited[2][2].toInt(), 8);

    // On the handle without moving: no edit.
    edited.clear();
    // Moving the slider by code puts the handle at a known place and is itself no edit, since the
    // count below stays 0.
    slider->setValue(5);
    ASSERT_TRUE(spinUntil([&] { return row->spinBox()->value() == 5.f; }));
    const QPoint handle = OV2::test::sliderHandleAt(slider, 5);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
    EXPECT_EQ(edited.count(), 0);

    OV2::OV_CustomSpinBox* box = row->spinBox();
    // The box takes focus, and so the typed text, only in an active window.
    s.window.activateWindow();
    box->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(slider->value(), 3);
    ASSERT_EQ(edited.count(), 1);
    // The old weight is the 5 set by code, not the 8 of the last edit.
    EXPECT_EQ(edited[0][1].toInt(), 5);
    EXPECT_EQ(edited[0][2].toInt(), 3);
}

TEST(OV_Widget_RandomColor, TheTitleFoldsAndUnfoldsTheRows)
{
    Shown s(2);
    EXPECT_EQ(s.editor->titleBar()->title(), QStringLiteral("Colors & Weights"));
    QTest::mouseClick(s.editor->titleBar(), Qt::LeftButton);
    EXPECT_TRUE(s.editor->rowsSection()->isHidden());
    // The arrow follows the fold: arrow0 for folded rows, arrow90 for unfolded ones.
    EXPECT_TRUE(s.editor->titleBar()->iconFrame()->styleSheet().contains(QStringLiteral("arrow0_32x32")));
    QTest::mouseClick(s.editor->titleBar(), Qt::LeftButton);
    EXPECT_FALSE(s.editor->rowsSection()->isHidden());
    EXPECT_TRUE(s.editor->titleBar()->iconFrame()->styleSheet().contains(QStringLiteral("arrow90_32x32")));
}

} // namespace test_ov_widget_randomcolor
