// The animable value editor in a shown window, driven by mouse and keys:
// Changed for every change, one Edited per gesture and none from setters;
// its modes, speed and tempo, phase; the wheel over its controls; its
// learnable names, those of its late rows registered with them; and grouped
// editors kept in step.

#include "app/Interface/ov_widgets/commandpath.h"
#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_doubleslider.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/tempo.h"

#include "app/Interface/ov_widgets/support_listpick.h"
#include "app/Interface/ov_widgets/support_scrollpanel.h"
#include "support/testsupport.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace test_ov_widget_slidersmode {

using OV2::test::spinUntil;

// Puts one editor into a shown and active window, so that mouse, key and focus events reach it as
// they would in use. Most tests here make one, set a state through the setters, then attach signal
// spies and act on the controls. The window owns the editor through its layout, so both go when
// the struct leaves its scope.
struct Editor
{
    Editor()
    {
        auto* layout = new QVBoxLayout(&window);
        // Made without a parent; adding it to the window's layout makes the window its parent and
        // owner, so nothing deletes it by hand.
        editor = new OV_Widget_SlidersMode;
        layout->addWidget(editor);
        window.resize(400, 120);
        window.show();
        // A constructor cannot use the ASSERT macros, which return from the function, so a window
        // that never appears is recorded as a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        // A widget reports hasFocus() only in the active window, and several tests wait for just
        // that before they send keys or wheel steps.
        window.activateWindow();
        EXPECT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));
    }
    // The centre of the slider's handle at a value.
    QPoint handleAt(int value) const
    {
        return OV2::test::sliderHandleAt(editor->slider(), value);
    }
    // A pick through this helper counts as the user's and can give an Edited signal, unlike
    // setParameterAnimationMode.
    void pickMode(int index) { OV2::test::pickFromList(editor->modeBox(), index); }
    QWidget window;
    OV_Widget_SlidersMode* editor = nullptr;
};

TEST(OV_Widget_SlidersMode, ANewEditorShowsTheFixedValueOneInTempoMode)
{
    Editor e;
    EXPECT_FLOAT_EQ(e.editor->value(), 1.f);
    EXPECT_EQ(e.editor->parameterAnimationMode(), 0);
    EXPECT_TRUE(e.editor->isTempoMode());
    EXPECT_FLOAT_EQ(e.editor->leftValue(), 20.f);
    EXPECT_FLOAT_EQ(e.editor->rightValue(), 80.f);
    // leftBox() has the animation rows made when they are not there yet, so this also checks that
    // the new box takes over the stored 20.
    EXPECT_FLOAT_EQ(e.editor->leftBox()->value(), 20.f);
    EXPECT_FLOAT_EQ(e.editor->tempoMultiplier(), 1.f);
    EXPECT_EQ(e.editor->modeBox()->count(), 11);
    EXPECT_EQ(e.editor->modeBox()->itemText(10), QStringLiteral("High"));
    EXPECT_TRUE(e.editor->slider()->isVisible());
    EXPECT_FALSE(e.editor->doubleSlider()->isVisible());
}

// A range that moves the slider, then a value at once (as an owner builds
// an editor): once the queued moves have run, the editor and its number box
// hold the value, not the slider's clamped one.
TEST(OV_Widget_SlidersMode, AValueSetRightAfterARangeThatMovesTheSliderStays)
{
    struct Case
    {
        float minimum, maximum, value;
    };
    // A new editor stands at 1. The range 10..160 lies above that and -50..-10 below it, so
    // setRange has to move the slider in both cases, once up to 10 and once down to -10.
    for (const Case& c : {Case{10.f, 160.f, 20.f}, Case{-50.f, -10.f, -20.f}}) {
        Editor e;
        e.editor->setRange(c.minimum, c.maximum);
        e.editor->setValue(c.value);
        // Runs what setRange and setValue left in the event queue. Without this step a late slider
        // move that overwrites the value would go unnoticed.
        QCoreApplication::sendPostedEvents();
        EXPECT_FLOAT_EQ(e.editor->value(), c.value) << c.minimum;
        EXPECT_FLOAT_EQ(e.editor->numberBox()->value(), c.value) << c.minimum;
        EXPECT_EQ(e.editor->slider()->value(), int(c.value)) << c.minimum;
    }
}

// A holder of the animable interface announces a change through it: each
// notify function emits the editor's plain signal of that name once, with
// the value.
TEST(OV_Widget_SlidersMode, TheAnimableInterfaceNotifiesThroughThePlainSignals)
{
    OV_Widget_SlidersMode editor;
    // The calls below go through the interface type, as a holder knowing nothing of the widget
    // would make them, while the spies listen on the widget itself.
    AbstractAnimableInterface<float>& animable = editor;
    QSignalSpy mode(&editor, &OV_Widget_SlidersMode::parameterAnimationModeChanged);
    QSignalSpy frequency(&editor, &OV_Widget_SlidersMode::frequencyChanged);
    QSignalSpy phase(&editor, &OV_Widget_SlidersMode::phaseChanged);
    QSignalSpy speedOrTempo(&editor, &OV_Widget_SlidersMode::speedOrTempoModeChanged);

    animable.notifyParameterAnimationModeChanged(3);
    animable.notifyFrequencyChanged(2.5f);
    animable.notifyPhaseChanged(0.25f);
    animable.notifySpeedOrTempoModeChanged(true);

    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode.at(0).at(0).toInt(), 3);
    ASSERT_EQ(frequency.count(), 1);
    EXPECT_FLOAT_EQ(frequency.at(0).at(0).toFloat(), 2.5f);
    ASSERT_EQ(phase.count(), 1);
    EXPECT_FLOAT_EQ(phase.at(0).at(0).toFloat(), 0.25f);
    ASSERT_EQ(speedOrTempo.count(), 1);
    EXPECT_TRUE(speedOrTempo.at(0).at(0).toBool());
}

TEST(OV_Widget_SlidersMode, ASliderDragIsOneEditAtItsRelease)
{
    Editor e;
    // Set before the spies exist, so their counts start at zero and 40 is the old value the edit
    // must report.
    e.editor->setValue(40.f);
    QSignalSpy changed(e.editor, &OV_Widget_SlidersMode::valueChanged);
    QSignalSpy edited(e.editor, &OV_Widget_SlidersMode::valueEdited);
    QSlider* slider = e.editor->slider();
    // The press lands on the handle, so it takes hold of it and does not itself move the value.
    QTest::mousePress(slider, Qt::LeftButton, {}, e.handleAt(40));
    // Four moves, to 45, 50, 55 and 60. The check for at least three changes below leaves room for
    // two of them to fall together.
    for (int v = 45; v <= 60; v += 5)
        OV2::test::dragMove(slider, e.handleAt(v));
    // The editor may follow its slider by way of the event loop, so the test waits until both
    // agree before it counts.
    ASSERT_TRUE(spinUntil([&] { return e.editor->value() == float(slider->value()); }));
    EXPECT_EQ(edited.count(), 0) << "no edit while dragging";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, e.handleAt(60));
    // A pixel position need not map exactly onto 60, hence the tolerance of one. The edit is then
    // compared with the value really reached.
    EXPECT_NEAR(e.editor->value(), 60.f, 1.f);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 40.f);
    // The edit spans the whole gesture: from 40 before the press to the final value, with none of
    // the steps between.
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), e.editor->value());
    EXPECT_GE(changed.count(), 3) << "a change for every step";

    // A press and release in place, and setters, are no edits.
    const QPoint here = e.handleAt(slider->value());
    QTest::mousePress(slider, Qt::LeftButton, {}, here);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, here);
    // Beyond the default maximum of 100, the value is clamped and not refused.
    e.editor->setValue(150.f);
    EXPECT_FLOAT_EQ(e.editor->value(), 100.f);
    // An edit that came late through the queue would be counted here, so the queue is emptied
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(edited.count(), 1);
    const int before = changed.count();
    e.editor->setValue(100.f);
    EXPECT_EQ(changed.count(), before) << "the value shown is no change";
}

TEST(OV_Widget_SlidersMode, PickingAModeIsAnEditOnlyWhenItChanges)
{
    Editor e;
    QSignalSpy mode(e.editor, &OV_Widget_SlidersMode::parameterAnimationModeChanged);
    QSignalSpy edited(e.editor, &OV_Widget_SlidersMode::parameterAnimationModeEdited);
    e.editor->setParameterAnimationMode(3);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode[0][0].toInt(), 3);
    EXPECT_TRUE(e.editor->doubleSlider()->isVisible());
    EXPECT_TRUE(e.editor->tempoBox()->isVisible());
    EXPECT_EQ(edited.count(), 0);
    // Lets the work queued by the setter finish, so the pick starts from a settled mode 3.
    QCoreApplication::processEvents();

    e.pickMode(1);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 3);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    // Picking the entry that is already shown goes through the same path as the pick before, but
    // old and new mode are equal, so no edit is reported.
    e.pickMode(1);
    EXPECT_EQ(edited.count(), 1) << "the mode shown again";

    // An audio band: the range and the invert box, no speed row.
    e.editor->setParameterAnimationMode(9);
    QCoreApplication::processEvents();
    // The last mode picked by hand was 1, and 9 came by code. If the editor compared with the last
    // pick instead of the present mode, this would be reported as an edit from 1 to 9.
    e.pickMode(9);
    EXPECT_EQ(edited.count(), 1) << "a change by code is not made an edit by a later pick of it";
    EXPECT_TRUE(e.editor->invertBox()->isVisible());
    EXPECT_FALSE(e.editor->tempoBox()->isVisible());
}

TEST(OV_Widget_SlidersMode, SpeedAndTempo)
{
    Editor e;
    e.editor->setParameterAnimationMode(1);
    QSignalSpy speedOrTempo(e.editor, &OV_Widget_SlidersMode::speedOrTempoModeChanged);
    QSignalSpy speedEdited(e.editor, &OV_Widget_SlidersMode::speedOrTempoModeEdited);
    e.editor->setTempoMultiplier(2.f);
    // In tempo mode the frequency is derived: multiplier times beats per minute over 60, so 2 *
    // 120 / 60 = 4.
    EXPECT_NEAR(e.editor->frequency(), 2.f * OV_Widget_SlidersMode::currentTempo() / 60.f, 1e-5);
    EXPECT_NEAR(OV_Widget_SlidersMode::currentTempo(), 120.f, 1e-5) << "before the sequencer sets one";
    EXPECT_NEAR(e.editor->frequency(), 4.f, 1e-5);
    // The tempo the LFOs follow, as exact as its source gives it.
    OV2::Tempo::instance().setBpm(127.5);
    // 2 * 127.5 / 60 = 4.25. A tempo cut to a whole 127 would give about 4.233, well outside the
    // tolerance.
    EXPECT_NEAR(e.editor->frequency(), 2.f * 127.5f / 60.f, 1e-5);
    // The tempo is one shared instance for the whole process. It is put back so that tests running
    // later find the 120 they count on.
    OV2::Tempo::instance().setBpm(120.0);

    e.editor->setTempoMode(false);
    EXPECT_FALSE(e.editor->isTempoMode());
    EXPECT_TRUE(e.editor->speedBox()->isVisible());
    ASSERT_GE(speedOrTempo.count(), 1);
    // The signal's sense is the opposite of isTempoMode(): true stands for the speed mode.
    EXPECT_TRUE(speedOrTempo.last()[0].toBool());
    EXPECT_EQ(speedEdited.count(), 0);
    // The speed box shows ten times the frequency, so 2.345 is 23.45 there and just fits its two
    // decimals.
    e.editor->setFrequency(2.345f);
    EXPECT_NEAR(e.editor->frequency(), 2.345f, 1e-4);

    // A click on the tempo button switches (an edit); a second click on it,
    // already checked, changes nothing and is none.
    QTest::mouseClick(e.editor->tempoButton(), Qt::LeftButton);
    EXPECT_TRUE(e.editor->isTempoMode());
    ASSERT_EQ(speedEdited.count(), 1);
    EXPECT_FALSE(speedEdited[0][0].toBool());
    QTest::mouseClick(e.editor->tempoButton(), Qt::LeftButton);
    EXPECT_EQ(speedEdited.count(), 1);

    // Page Up in the tempo box from x1/64 lands on x4: one edit.
    QSignalSpy multiplierEdited(e.editor, &OV_Widget_SlidersMode::tempoMultiplierEdited);
    // 1/64 is a power of two and exact as a float, so the old value can come back unchanged in the
    // edit.
    e.editor->setTempoMultiplier(0.015625f);
    e.editor->tempoBox()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return e.editor->tempoBox()->hasFocus(); }));
    // One key press moves over several multipliers at once, but it is one gesture and so gives one
    // edit, from the first value to the last.
    QTest::keyClick(e.editor->tempoBox(), Qt::Key_PageUp);
    EXPECT_EQ(e.editor->tempoBox()->text(), QStringLiteral("x4"));
    ASSERT_EQ(multiplierEdited.count(), 1);
    EXPECT_FLOAT_EQ(multiplierEdited[0][0].toFloat(), 0.015625f);
    EXPECT_FLOAT_EQ(multiplierEdited[0][1].toFloat(), 4.f);
}

TEST(OV_Widget_SlidersMode, ItsStyleReachesItsControlsOnceShownInAPanel)
{
    // Built without a parent and then placed, as the effect pages' rows are.
    Editor e;
    // A mode with an LFO brings in the tempo box, whose colours are checked along with those of
    // the number box.
    e.editor->setParameterAnimationMode(1);
    // The colours are read from the palette, where Qt puts those of a style sheet when it polishes
    // the widget. An unstyled box would still have the platform's colours.
    EXPECT_EQ(e.editor->numberBox()->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(e.editor->numberBox()->palette().color(QPalette::Base), QColor(0x28, 0x28, 0x28));
    EXPECT_EQ(e.editor->tempoBox()->palette().color(QPalette::Base), QColor(0x28, 0x28, 0x28));
    e.editor->modeBox()->showPopup();
    EXPECT_EQ(e.editor->modeBox()->iconSize(), QSize(19, 9));
    EXPECT_GE(e.editor->modeBox()->view()->minimumWidth(), 110);
    // An open popup takes the mouse and keyboard input, so it is closed before the window goes.
    e.editor->modeBox()->hidePopup();
}

TEST(OV_Widget_SlidersMode, TheLineBesideTheModeListShowsAnAnimatedValueAndANameHidesTheAnimation)
{
    Editor e;
    // The line has no accessor, so it is found by its object name; renaming it in the widget
    // breaks this test.
    auto* line = e.editor->findChild<QWidget*>(QStringLiteral("widget_line"));
    ASSERT_NE(line, nullptr);
    // The colour is taken from the drawn picture, one pixel in from the left edge at half height,
    // so what counts is the line as it is painted and not a property.
    const auto lineColour = [line] { return line->grab().toImage().pixelColor(1, line->height() / 2); };
    const QColor grey(0x60, 0x60, 0x60);
    EXPECT_NE(lineColour(), grey) << "at a fixed value";
    e.editor->setParameterAnimationMode(1);
    EXPECT_EQ(lineColour(), grey);
    e.editor->setParameterAnimationMode(0);
    EXPECT_NE(lineColour(), grey);

    EXPECT_EQ(e.editor->findChild<QLabel*>(QStringLiteral("label_effect_name")), nullptr) << "no name, no label";
    // The name does two things at once: it makes the label, which did not exist before, and it
    // hides the mode list.
    e.editor->setEffectName(QStringLiteral("Speed"));
    auto* name = e.editor->findChild<QLabel*>(QStringLiteral("label_effect_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(spinUntil([&] { return name->isVisible(); }));
    EXPECT_EQ(name->text(), QStringLiteral("Speed"));
    EXPECT_LT(name->geometry().right(), line->geometry().left()) << "left of the line";
    EXPECT_FALSE(e.editor->modeBox()->isVisible());
}

TEST(OV_Widget_SlidersMode, EditorsShareTheirModeListsItemsButEachKeepsItsOwnMode)
{
    Editor a;
    Editor b;
    a.editor->setParameterAnimationMode(3);
    EXPECT_EQ(b.editor->parameterAnimationMode(), 0);
    EXPECT_EQ(b.editor->modeBox()->currentText(), QStringLiteral("Fixed Value"));
    EXPECT_EQ(a.editor->modeBox()->currentText(), QStringLiteral("Trapezoid"));
    ASSERT_EQ(b.editor->modeBox()->count(), 11);
    EXPECT_EQ(b.editor->modeBox()->itemText(10), QStringLiteral("High"));
    // The row size is part of the shared items' data, so the second editor must find it there as
    // well.
    EXPECT_EQ(b.editor->modeBox()->itemData(1, Qt::SizeHintRole).toSize(), QSize(34, 20));
    // The first change came by code on one editor, this one comes by a pick on the other. Neither
    // way may leak through the shared items.
    b.pickMode(8);
    EXPECT_EQ(b.editor->parameterAnimationMode(), 8);
    EXPECT_EQ(a.editor->parameterAnimationMode(), 3);
    EXPECT_EQ(a.editor->modeBox()->currentText(), QStringLiteral("Trapezoid"));
}

TEST(OV_Widget_SlidersMode, ModeRowsShownLateShowWhatWasSetBefore)
{
    // The LFO rows of an editor at a fixed value are set (by a file, a
    // group or a controller) before the operator first picks an LFO.
    Editor e;
    // The calls from here to the phase are made while the rows do not show, so the values have to
    // be kept until the boxes appear.
    e.editor->setLeftValue(30.5f);
    e.editor->setTempoMode(false);
    e.editor->setFrequency(2.05f);
    e.editor->setPhase(0.4f);
    EXPECT_FALSE(e.editor->speedBox()->isVisible());
    e.editor->setParameterAnimationMode(5);
    ASSERT_TRUE(spinUntil([&] { return e.editor->speedBox()->isVisible(); }));
    EXPECT_FALSE(e.editor->tempoBox()->isVisible());
    EXPECT_TRUE(e.editor->timeButton()->isChecked());
    // A value with a fraction shows two decimals. A whole one shows none, as the 60 and 65 in a
    // later test.
    EXPECT_EQ(e.editor->leftBox()->text(), QStringLiteral("30.50"));
    // The box shows ten times the frequency: 2.05 becomes 20.50.
    EXPECT_EQ(e.editor->speedBox()->text(), QStringLiteral("20.50"));
    // The phase is set in cycles and shown in hundredths: 0.4 becomes 40.
    EXPECT_FLOAT_EQ(e.editor->phaseBox()->value(), 40.f);
    EXPECT_EQ(e.editor->speedBox()->palette().color(QPalette::Base), QColor(0x28, 0x28, 0x28));
    EXPECT_EQ(e.editor->tempoButton()->palette().color(QPalette::ButtonText), QColor(0x80, 0x80, 0x80))
        << "the switch's own rules reach it";
    // A control made late without the right parent would be a window of its own and could still
    // count as visible, so its place inside the editor is checked separately.
    EXPECT_TRUE(e.editor->isAncestorOf(e.editor->speedBox()));
    EXPECT_FALSE(e.editor->invertBox()->isVisible());
    // An audio band swaps the speed for the invert box.
    e.editor->setParameterAnimationMode(9);
    ASSERT_TRUE(spinUntil([&] { return e.editor->invertBox()->isVisible(); }));
    EXPECT_EQ(e.editor->invertBox()->palette().color(QPalette::WindowText), QColor(0xcc, 0xcc, 0xcc));
    EXPECT_FALSE(e.editor->speedBox()->isVisible());
    EXPECT_TRUE(e.editor->doubleSlider()->isVisible());
}

TEST(OV_Widget_SlidersMode, TheAnimationRowsAreMadeOnFirstNeedWithTheRangeSetBefore)
{
    // Shown at a fixed value, an editor has no LFO or audio rows; whatever
    // reaches one of their controls first gets it made, in place, with the
    // range ends the editor had: 20 and 80 clamped into 0..50.
    using Editor_t = OV_Widget_SlidersMode;
    // Each entry pairs a name for the failure trace with the first access to a row's control. The
    // entry for rightValue reads the end and hands back the box only if that end is 50, so a
    // wrongly kept end shows up as a null pointer.
    const std::pair<const char*, std::function<QWidget*(Editor_t&)>> triggers[] = {
        {"leftBox", [](Editor_t& w) -> QWidget* { return w.leftBox(); }},
        {"rightBox", [](Editor_t& w) -> QWidget* { return w.rightBox(); }},
        {"doubleSlider", [](Editor_t& w) -> QWidget* { return w.doubleSlider(); }},
        {"tempoBox", [](Editor_t& w) -> QWidget* { return w.tempoBox(); }},
        {"speedBox", [](Editor_t& w) -> QWidget* { return w.speedBox(); }},
        {"phaseBox", [](Editor_t& w) -> QWidget* { return w.phaseBox(); }},
        {"tempoButton", [](Editor_t& w) -> QWidget* { return w.tempoButton(); }},
        {"timeButton", [](Editor_t& w) -> QWidget* { return w.timeButton(); }},
        {"invertBox", [](Editor_t& w) -> QWidget* { return w.invertBox(); }},
        {"rightValue", [](Editor_t& w) -> QWidget* { return w.rightValue() == 50.f ? w.rightBox() : nullptr; }},
        {"setLearnableNames", [](Editor_t& w) -> QWidget* {
             w.setLearnableNames(QStringLiteral("Lazy"), false);
             return w.leftBox();
         }},
    };
    for (const auto& [name, trigger] : triggers) {
        SCOPED_TRACE(name);
        // A fresh editor for each trigger: with a shared one, the first trigger would make the
        // rows and the others would prove nothing.
        Editor e;
        // Of the default ends 20 and 80, only the right one is outside 0..50 and is cut to 50; the
        // left one stays at 20.
        e.editor->setRange(0.f, 50.f);
        e.editor->setValue(40.f);
        QCoreApplication::processEvents();
        // The precondition of the whole round: if the rows were there already, the trigger would
        // not be what made them.
        ASSERT_FALSE(e.editor->hasAnimationRows());
        QSignalSpy changed(e.editor, &OV_Widget_SlidersMode::valueChanged);
        QWidget* control = trigger(*e.editor);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(e.editor->hasAnimationRows());
        EXPECT_TRUE(e.editor->isAncestorOf(control));
        EXPECT_FLOAT_EQ(e.editor->leftBox()->value(), 20.f);
        EXPECT_FLOAT_EQ(e.editor->rightBox()->value(), 50.f);
        EXPECT_FLOAT_EQ(e.editor->rightBox()->maximum(), 50.f);
        EXPECT_FLOAT_EQ(e.editor->value(), 40.f);
        EXPECT_EQ(changed.count(), 0) << "making the rows changes no value";
        // Making the rows may queue work of its own. It is run here, so that rows showing up late
        // at a fixed value would be caught.
        QCoreApplication::processEvents();
        EXPECT_FALSE(e.editor->doubleSlider()->isVisible()) << "still at a fixed value";
        EXPECT_TRUE(e.editor->slider()->isVisible());
        // The rows made by the trigger must still obey the mode: an LFO mode shows the range
        // slider and the tempo, but not the invert box of the audio bands.
        e.editor->setParameterAnimationMode(1);
        EXPECT_TRUE(spinUntil([&] { return e.editor->doubleSlider()->isVisible() && e.editor->tempoBox()->isVisible(); }));
        EXPECT_FALSE(e.editor->invertBox()->isVisible());
    }
}

TEST(OV_Widget_SlidersMode, TheRangeEndsSetBeforeTheRowsKeepThemUnmadeWithTheSignalsOfMadeRows)
{
    // The same calls on an editor whose rows are made and on one whose rows
    // are not: the same values and signals, and the second's rows, once
    // made, show the ends.
    struct Counts
    {
        // Counts kept by plain connections and not by spies, so the same code can drive either
        // editor and fill the counter it is given.
        int minChanged = 0;
        int maxChanged = 0;
        int valueChanged = 0;
    };
    const auto drive = [](OV_Widget_SlidersMode& w, Counts& c) {
        QObject::connect(&w, &OV_Widget_SlidersMode::lfoMinChanged, [&c] { ++c.minChanged; });
        QObject::connect(&w, &OV_Widget_SlidersMode::lfoMaxChanged, [&c] { ++c.maxChanged; });
        QObject::connect(&w, &OV_Widget_SlidersMode::valueChanged, [&c] { ++c.valueChanged; });
        // The arguments are the value, the left end and the right end, which gives 40 with the
        // range 30..70.
        w.setValues(40.f, 30.f, 70.f);
        // Repeats the end already set, to see that both kinds of editor treat a call without a
        // change alike.
        w.setLeftValue(30.f);
        // Beyond the range of 0..100, so this end has to be clamped whether or not there is a box
        // to do it.
        w.setRightValue(150.f);
        w.setRightValue(60.f);
        // Ends out of order are put back in order by the next value.
        w.setLeftValue(65.f);
        // At this point the left end was given 65 and the right one 60. Setting the value sorts
        // them into 60 and 65, which are the ends checked below.
        w.setValue(10.f);
    };
    Editor made;
    // Called just for its side effect: it has the rows made.
    made.editor->leftBox();
    ASSERT_TRUE(made.editor->hasAnimationRows());
    Editor unmade;
    Counts madeCounts;
    Counts unmadeCounts;
    drive(*made.editor, madeCounts);
    drive(*unmade.editor, unmadeCounts);
    // The calls in drive must not make the rows, or both editors would be of the same kind and the
    // comparison would be empty.
    EXPECT_FALSE(unmade.editor->hasAnimationRows());
    EXPECT_FLOAT_EQ(unmade.editor->leftValue(), made.editor->leftValue());
    EXPECT_FLOAT_EQ(unmade.editor->rightValue(), made.editor->rightValue());
    // Fixed numbers besides the comparison, since two editors that were wrong in the same way
    // would still agree.
    EXPECT_FLOAT_EQ(unmade.editor->leftValue(), 60.f);
    EXPECT_FLOAT_EQ(unmade.editor->rightValue(), 65.f);
    // The counts are compared with each other and not with a number: what matters is that a
    // listener cannot tell whether the rows exist.
    EXPECT_EQ(unmadeCounts.minChanged, madeCounts.minChanged);
    EXPECT_EQ(unmadeCounts.maxChanged, madeCounts.maxChanged);
    EXPECT_EQ(unmadeCounts.valueChanged, madeCounts.valueChanged);
    unmade.editor->setParameterAnimationMode(2);
    EXPECT_TRUE(unmade.editor->hasAnimationRows());
    EXPECT_EQ(unmade.editor->leftBox()->text(), QStringLiteral("60"));
    EXPECT_EQ(unmade.editor->rightBox()->text(), QStringLiteral("65"));
}

TEST(OV_Widget_SlidersMode, PhaseInCycles)
{
    Editor e;
    QSignalSpy phase(e.editor, &OV_Widget_SlidersMode::phaseChanged);
    // The box counts in hundredths of a cycle, so 0.25 shows as 25.
    e.editor->setPhase(0.25f);
    EXPECT_FLOAT_EQ(e.editor->phaseBox()->value(), 25.f);
    EXPECT_NEAR(e.editor->phase(), 0.25f, 1e-6);
    EXPECT_EQ(phase.count(), 1);
    // Four cycles would be 400 in the box. The value is refused and not clamped, so the phase
    // stays at the 0.25 set before.
    e.editor->setPhase(4.f);
    EXPECT_NEAR(e.editor->phase(), 0.25f, 1e-6) << "400 is beyond the box's maximum";
}

// The slots the editor does not connect itself, reached by name.
TEST(OV_Widget_SlidersMode, ItsSlotsCalledByNameSetTheValueOrderTheEndsAndFollowTheTempo)
{
    Editor e;
    QSignalSpy valueChanged(e.editor, &OV_Widget_SlidersMode::valueChanged);
    QSignalSpy valuesChanged(e.editor, &OV_Widget_SlidersMode::valuesChanged);
    QSignalSpy valueEdited(e.editor, &OV_Widget_SlidersMode::valueEdited);
    // The slot is looked up by its name at run time, so renaming it or changing its argument makes
    // this call return false and does not stop the build.
    ASSERT_TRUE(QMetaObject::invokeMethod(e.editor, "onSliderValueChanged", Q_ARG(int, 37)));
    EXPECT_FLOAT_EQ(e.editor->value(), 37.f);
    EXPECT_EQ(valueChanged.count(), 1);
    EXPECT_EQ(valuesChanged.count(), 1);
    EXPECT_EQ(valueEdited.count(), 0);

    // Ends out of order in the boxes: the larger becomes the right end.
    e.editor->setParameterAnimationMode(1);
    {
        // With the box's signals blocked, the editor does not hear of the 90 and cannot sort the
        // ends by itself. The inner braces end the blocking before the slot is called.
        const QSignalBlocker blocked(e.editor->leftBox());
        e.editor->leftBox()->setValue(90.f);
    }
    // Confirms the state the slot is meant to repair: 90 on the left and 80 on the right.
    ASSERT_FLOAT_EQ(e.editor->rightBox()->value(), 80.f);
    // Drops the reports from the preparation, so what is counted next comes from the slot.
    valuesChanged.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(e.editor, "onDoubleSliderChanged"));
    EXPECT_FLOAT_EQ(e.editor->leftBox()->value(), 80.f);
    EXPECT_FLOAT_EQ(e.editor->rightBox()->value(), 90.f);
    EXPECT_GE(valuesChanged.count(), 1);

    // A new tempo reports the multiplier again in tempo mode only.
    e.editor->setTempoMultiplier(2.f);
    QSignalSpy multiplier(e.editor, &OV_Widget_SlidersMode::tempoMultiplierChanged);
    ASSERT_TRUE(e.editor->isTempoMode());
    // The multiplier itself is the same, but the frequency derived from it changes with the tempo,
    // so it is reported again.
    ASSERT_TRUE(QMetaObject::invokeMethod(e.editor, "onTempoChanged", Q_ARG(int, 140)));
    ASSERT_EQ(multiplier.count(), 1);
    EXPECT_FLOAT_EQ(multiplier[0][0].toFloat(), 2.f);
    e.editor->setTempoMode(false);
    // Leaving tempo mode may have reported something itself. Cleared, the spy holds just what the
    // tempo slot causes.
    multiplier.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(e.editor, "onTempoChanged", Q_ARG(int, 150)));
    EXPECT_EQ(multiplier.count(), 0);
}

TEST(OV_Widget_SlidersMode, TheLfoRangeEditsFromTheBoxesAndTheSlider)
{
    Editor e;
    e.editor->setParameterAnimationMode(2);
    QSignalSpy minEdited(e.editor, &OV_Widget_SlidersMode::lfoMinEdited);
    QSignalSpy minChanged(e.editor, &OV_Widget_SlidersMode::lfoMinChanged);
    OV2::LearnableDoubleSpinBox* left = e.editor->leftBox();
    left->setFocus();
    ASSERT_TRUE(spinUntil([&] { return left->hasFocus(); }));
    // Without the selection the typed digits would join the 20 in the box and not replace it.
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("90"));
    // Return commits the text. The two digits and the commit together make one edit.
    QTest::keyClick(left, Qt::Key_Return);
    ASSERT_EQ(minEdited.count(), 1);
    EXPECT_FLOAT_EQ(minEdited[0][0].toFloat(), 20.f);
    // The typed 90 is cut to the right end of 80 at once. The setter differs: it lets the left end
    // pass the right one until the next value puts them in order.
    EXPECT_FLOAT_EQ(minEdited[0][1].toFloat(), 80.f) << "never above the maximum";
    EXPECT_GE(minChanged.count(), 1);
    EXPECT_FLOAT_EQ(e.editor->leftValue(), 80.f);
}

TEST(OV_Widget_SlidersMode, TheWheelStepsOnlyAFocusedBox)
{
    Editor e;
    e.editor->setValue(10.f);
    OV2::LearnableDoubleSpinBox* box = e.editor->numberBox();
    // Sends a wheel event straight to a widget, wherever the pointer is. The angle of 120 is one
    // notch of a common wheel, turned upwards.
    const auto wheel = [](QWidget* target) {
        const QPoint p = target->rect().center();
        QWheelEvent event(p, target->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    };
    // None of the three has been given the focus, so the notch must change neither the value nor
    // the mode.
    wheel(box);
    wheel(e.editor->slider());
    wheel(e.editor->modeBox());
    EXPECT_FLOAT_EQ(e.editor->value(), 10.f);
    EXPECT_EQ(e.editor->parameterAnimationMode(), 0);
    box->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
    wheel(box);
    // One notch is one single step: from 10 to 11.
    EXPECT_FLOAT_EQ(e.editor->value(), 11.f);
}

TEST(OV_Widget_SlidersMode, TheRealWheelOverItsControlsScrollsThePanel)
{
    auto* editor = new OV_Widget_SlidersMode;
    OV2::test::ScrollPanel scroll(editor, 420);
    ASSERT_TRUE(scroll.exposed);
    QScrollArea& panel = scroll.panel;
    editor->setValue(10.f);
    // A focused number box would take the wheel for itself and step, so the focus is moved to the
    // panel first.
    panel.setFocus();
    ASSERT_TRUE(spinUntil([&] { return !editor->numberBox()->hasFocus(); }));
    QScrollBar* bar = scroll.bar();
    for (QWidget* over : {static_cast<QWidget*>(editor->slider()), static_cast<QWidget*>(editor->numberBox()),
                          static_cast<QWidget*>(editor->modeBox())}) {
        // Back to the top for each control, or the scrolling caused by the one before would
        // satisfy the check for this one.
        bar->setValue(0);
        if (!OV2::test::realWheelDown(over))
            GTEST_SKIP() << "needs an X server and xdotool";
        EXPECT_TRUE(spinUntil([&] { return bar->value() > 0; })) << over->objectName().toStdString();
        // The panel has moved, and the value and mode must not have: the notch went to one of
        // them, not to both.
        EXPECT_FLOAT_EQ(editor->value(), 10.f);
        EXPECT_EQ(editor->parameterAnimationMode(), 0);
    }
}

TEST(OV_Widget_SlidersMode, LearnableNamesFollowThePrefix)
{
    Editor e;
    e.editor->setLearnableNames(QStringLiteral("Speed"), false);
    EXPECT_EQ(e.editor->numberBox()->command(), QStringLiteral("Speed / Value"));
    EXPECT_EQ(e.editor->modeBox()->command(), QStringLiteral("Speed / LFO Mode"));
    EXPECT_EQ(e.editor->leftBox()->command(), QStringLiteral("Speed / LFO Min"));
    EXPECT_EQ(e.editor->rightBox()->command(), QStringLiteral("Speed / LFO Max"));
    EXPECT_EQ(e.editor->phaseBox()->command(), QStringLiteral("Speed / LFO Phase"));
    EXPECT_EQ(e.editor->tempoBox()->command(), QStringLiteral("Speed / LFO Tempo"));
    EXPECT_EQ(e.editor->speedBox()->command(), QStringLiteral("Speed / LFO Speed"));
    // Naming a control also enters the full name in the shared list of commands that can be
    // learned.
    EXPECT_TRUE(OV2::LearnableBase::learnCommands().contains(QStringLiteral("Speed / LFO Mode")));

    // Renamed, the speed keeps its word: a binding is found by its name.
    e.editor->setCommandNames(QStringLiteral("A"));
    EXPECT_EQ(e.editor->speedBox()->command(), QStringLiteral("A / LFO Speed"));
    EXPECT_EQ(e.editor->numberBox()->command(), QStringLiteral("A / Value"));
    // Renaming has to take the old name out of the shared list, or a controller could still be
    // bound to a name nobody answers to.
    EXPECT_FALSE(OV2::LearnableBase::learnCommands().contains(QStringLiteral("Speed / LFO Mode")));

    Editor bare;
    // With an empty prefix the names are the bare words, without a leading separator.
    bare.editor->setLearnableNames(QString(), false);
    EXPECT_EQ(bare.editor->numberBox()->command(), QStringLiteral("Value"));
    EXPECT_EQ(bare.editor->modeBox()->command(), QStringLiteral("LFO Mode"));
}

TEST(OV_Widget_SlidersMode, TheRowsControlsAreRegisteredWhenTheRowsAreMadeOrAControllerNamesThem)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    // One address as the editor registers it, with the handler that a message to it would call.
    // Keeping the handlers lets the test play the controller.
    struct Command
    {
        QString address;
        OV2::LearnableOscHandler handler;
    };
    std::vector<Command> commands;
    // Puts a recorder in place of the shared function that adds addresses. It holds a reference to
    // the local list, so it has to be taken out again before the test ends.
    OV2::setLearnableOscCommandAdder(
        [&commands](QString a, QString, OV2::LearnableOscHandler h, OV2::LearnableOscFeedback, const void*) {
            commands.push_back({a, std::move(h)});
        });
    QStringList restored;
    OV2::LearnableBase::Hooks hooks;
    // Notes each command for which a waiting binding is asked for, which shows that a control made
    // late goes through this step too.
    hooks.restorePendingBinding = [&restored](const QString& command) { restored << command; };
    OV2::LearnableBase::setHooks(hooks);
    const auto registered = [](const QString& name) { return OV2::LearnableBase::learnCommands().contains(name); };
    // Finds a handler by the name shown to the user. The name is turned into an address and
    // escaped, because the addresses are recorded as regular expressions; an empty handler means
    // that there is no such address.
    const auto handlerAt = [&commands](const QString& name) -> OV2::LearnableOscHandler {
        const QString address = QRegularExpression::escape(OV2::commandPathFromDisplayName(name));
        for (const Command& c : commands)
            if (c.address == address)
                return c.handler;
        return {};
    };

    {
        // Named at a fixed value, the editor keeps its rows unmade, yet
        // every address is there at once; a message to a row's address makes
        // the rows, registers their controls and reaches its control.
        Editor e;
        e.editor->setLearnableNames(QStringLiteral("Lazy"), true);
        EXPECT_FALSE(e.editor->hasAnimationRows());
        // Seven addresses: the value and the mode, whose controls exist, and the five of the
        // animation rows, whose controls do not exist yet.
        EXPECT_EQ(commands.size(), 7u);
        EXPECT_TRUE(registered(QStringLiteral("Lazy / Value")));
        EXPECT_TRUE(registered(QStringLiteral("Lazy / LFO Mode")));
        // The address is there but the control is not, so its name cannot be in the list of
        // registered controls yet.
        EXPECT_FALSE(registered(QStringLiteral("Lazy / LFO Max")));
        const OV2::LearnableOscHandler toMax = handlerAt(QStringLiteral("Lazy / LFO Max"));
        ASSERT_TRUE(toMax);
        // The message carries a share of the range: 0.9 of 0..100 sets the right end to 90.
        toMax({}, 0.9f);
        EXPECT_TRUE(e.editor->hasAnimationRows());
        EXPECT_TRUE(spinUntil([&] { return e.editor->rightValue() == 90.f; }));
        for (const char* word : {"LFO Min", "LFO Max", "LFO Phase", "LFO Tempo", "LFO Speed"})
            EXPECT_TRUE(registered(QStringLiteral("Lazy / ") + QLatin1String(word))) << word;
        // The controls made just now take over the addresses given out earlier, so the list must
        // not grow.
        EXPECT_EQ(commands.size(), 7u) << "no second address for a row's control";
        EXPECT_TRUE(restored.contains(QStringLiteral("Lazy / LFO Speed")));
        // The call returns true only when a name was still waiting and its control was made by it.
        // Here the rows exist, so nothing waits under this name.
        EXPECT_FALSE(OV2::makeDeferredLearnable(QStringLiteral("Lazy / LFO Min"))) << "made already";

        // Renamed before its rows are made, an editor is found by the new
        // names only: a binding for one of them has the rows made.
        Editor renamed;
        renamed.editor->setLearnableNames(QStringLiteral("Old"), false);
        // The names wait in a shared place outside the editor, so renaming has to withdraw the old
        // ones there as well as enter the new ones.
        renamed.editor->setCommandNames(QStringLiteral("New"));
        EXPECT_FALSE(OV2::makeDeferredLearnable(QStringLiteral("Old / LFO Phase")));
        EXPECT_FALSE(renamed.editor->hasAnimationRows());
        // One name is enough to make all the rows, and they come up with the new prefix.
        EXPECT_TRUE(OV2::makeDeferredLearnable(QStringLiteral("New / LFO Phase")));
        EXPECT_TRUE(renamed.editor->hasAnimationRows());
        EXPECT_EQ(renamed.editor->phaseBox()->command(), QStringLiteral("New / LFO Phase"));
        EXPECT_TRUE(registered(QStringLiteral("New / LFO Phase")));

        // A project loaded before the editor holds a binding for a row's
        // control: the rows are made with the names, and the binding taken.
        OV2::Binding pending;
        pending.command = QStringLiteral("Loaded / LFO Tempo");
        pending.osc = OV2::binding::OSC(QStringLiteral("/tempo"));
        // The binding has to be waiting before the editor gets its names, as naming is the moment
        // when the editor looks for it.
        OV2::projectLoadingRegistry().putPendingBinding(pending);
        Editor loaded;
        loaded.editor->setLearnableNames(QStringLiteral("Loaded"), false);
        // The registry is shared by the whole process, so the entry is removed and cannot reach an
        // editor made later.
        OV2::projectLoadingRegistry().erasePendingBinding(pending.command);
        EXPECT_TRUE(loaded.editor->hasAnimationRows());
        EXPECT_TRUE(restored.contains(pending.command));
    }
    // The editors went: their names wait for nothing, and their addresses
    // reach nothing.
    EXPECT_FALSE(OV2::makeDeferredLearnable(QStringLiteral("New / LFO Min")));
    {
        // Lives only inside these braces. Its handlers stay in the recorded list after it is
        // destroyed, which is the case tested next.
        Editor gone;
        gone.editor->setLearnableNames(QStringLiteral("Gone"), true);
    }
    EXPECT_FALSE(OV2::makeDeferredLearnable(QStringLiteral("Gone / LFO Min")));
    const OV2::LearnableOscHandler toGone = handlerAt(QStringLiteral("Gone / LFO Min"));
    ASSERT_TRUE(toGone);
    // Calls the handler of an editor that no longer exists. It must do nothing, neither at once
    // nor in the work it may have queued, which the next line runs.
    toGone({}, 1.f);
    QCoreApplication::processEvents();
    // The hooks and the adder are shared and refer to this test's local lists. They are cleared
    // while those lists still exist, or a later control would write into freed memory.
    OV2::LearnableBase::setHooks({});
    OV2::setLearnableOscCommandAdder({});
}

TEST(OV_Widget_SlidersMode, GroupedEditorsStayInStep)
{
    Editor a;
    // These two are never shown: the group has to keep editors in step whether or not they have a
    // window.
    OV_Widget_SlidersMode b;
    OV_Widget_SlidersMode c;
    OV2::ControlsGroup<OV_Widget_SlidersMode> group;
    group.addMember(a.editor);
    group.addMember(&b);
    group.addMember(&c);
    // Listens on a member that is never given a value directly, so what it counts comes through
    // the group.
    QSignalSpy cChanged(&c, &OV_Widget_SlidersMode::valueChanged);

    a.editor->setValue(33.f);
    EXPECT_FLOAT_EQ(b.value(), 33.f);
    EXPECT_FLOAT_EQ(c.value(), 33.f);
    a.editor->setParameterAnimationMode(4);
    EXPECT_EQ(c.parameterAnimationMode(), 4);
    // The LFO range is shared too.
    a.editor->setLeftValue(5.f);
    a.editor->setRightValue(55.f);
    // The ends are set on the first editor and read from the two others, one end from each.
    EXPECT_FLOAT_EQ(b.leftValue(), 5.f);
    EXPECT_FLOAT_EQ(c.rightValue(), 55.f);
    // The mode is switched before the frequency is set, because in tempo mode the frequency
    // follows from the multiplier and the tempo. Both steps start from the second editor, so the
    // group works from any side.
    b.setTempoMode(false);
    b.setFrequency(1.5f);
    EXPECT_FALSE(a.editor->isTempoMode());
    EXPECT_NEAR(c.frequency(), 1.5f, 1e-5);
    c.setPhase(0.5f);
    EXPECT_NEAR(a.editor->phase(), 0.5f, 1e-6);
    c.setInvertAudioInterpolator(true);
    // The signal is emitted by hand after the setter, and it is what the group hears; the check
    // then finds the new state in another member.
    emit c.invertAudioInterpolatorChanged();
    EXPECT_TRUE(b.invertAudioInterpolator());
    // A follower reports its own change here, unlike the sections that share a tempo switch, where
    // the follower stays silent.
    EXPECT_GE(cChanged.count(), 1);
}

} // namespace test_ov_widget_slidersmode
