// The colour editor in a shown window: what each mode shows, the operator's
// picks in the mode list, the speed or tempo switch, the speed box, the
// gradient between the two colours, one edit per opening of the picker,
// controller values on the GUI thread, and the wheel over the mode list.

#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/qml/colorpicker.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "src/core/base/anyvalue.h"
#include "src/ressource/ressourceclient.h"

#include "app/Interface/ov_widgets/support_colorpicker.h"
#include "app/Interface/ov_widgets/support_listpick.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"
#include "app/Interface/ov_widgets/support_scrollpanel.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <thread>

namespace test_ov_widget_color {

using OV2::test::spinUntil;

// An editor in a shown, active window, used by the tests that click, type or check visibility. The
// layout gives the editor to the window, which deletes it. The picker opener is declared first, so
// it is in place before the editor exists and goes after it.
struct Shown
{
    // The swatches open the picker as in the main window.
    OV2::test::ColorPickerInstalled pickerOpener;
    Shown()
    {
        window.setGeometry(100, 100, 320, 80);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        // Keyboard focus needs an active window, and activation arrives through events, hence the
        // wait.
        window.activateWindow();
        EXPECT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));
    }
    ~Shown()
    {
        // Hides a picker that a test left open, while the window and the editor are still there.
        if (OV2::ColorPicker* picker = OV2::ColorPicker::existing())
            picker->hide();
    }
    // The operator opens the mode list and clicks an entry.
    void pick(int index) { OV2::test::pickFromList(editor->modeBox(), index); }
    QWidget window;
    OV_Widget_Color* editor = new OV_Widget_Color;
};

TEST(OV_Widget_Color, ANewEditorShowsTheFixedColour)
{
    Shown s;
    EXPECT_EQ(s.editor->parameterAnimationMode(), 0);
    EXPECT_EQ(s.editor->editorName(), QStringLiteral("color"));
    EXPECT_TRUE(s.editor->simpleSwatch()->isVisible());
    EXPECT_FALSE(s.editor->doubleFrame()->isVisible());
    EXPECT_FALSE(s.editor->lfoSettings()->isVisible());
    // In the fixed mode the list is the mode, then red, green, blue and alpha from 0 to 255: white
    // with alpha 75.
    EXPECT_EQ(s.editor->values(), (std::list<int> {0, 255, 255, 255, 75}));
    EXPECT_EQ(s.editor->tempoBox()->text(), QStringLiteral("x1"));
    EXPECT_FLOAT_EQ(s.editor->frequency(), 5.f);
    EXPECT_FLOAT_EQ(s.editor->phase(), 0.5f);
    EXPECT_TRUE(s.editor->isTempoMode());
    EXPECT_EQ(s.editor->modeBox()->itemText(0), QStringLiteral("Fixed value"));
}

TEST(OV_Widget_Color, ModesByCodeAndByTheOperatorsPick)
{
    Shown s;
    // Changes and edits go into one log, so that their order is tested as well as their number.
    std::vector<std::string> events;
    QObject::connect(s.editor, &OV_Widget_Color::parameterAnimationModeChanged,
                     [&](int m) { events.push_back("changed " + std::to_string(m)); });
    QObject::connect(s.editor, &OV_Widget_Color::parameterAnimationModeEdited, [&](int a, int b) {
        events.push_back("edited " + std::to_string(a) + " " + std::to_string(b));
    });

    // Mode 3 shows two colours, the gradient between them and the speed settings in place of the
    // single swatch. Set by code it logs a change and no edit; setting it again logs nothing.
    s.editor->setParameterAnimationMode(3);
    EXPECT_EQ(events, std::vector<std::string> {"changed 3"});
    EXPECT_TRUE(s.editor->doubleFrame()->isVisible());
    EXPECT_TRUE(s.editor->gradientFrame()->isVisible());
    EXPECT_TRUE(s.editor->lfoSettings()->isVisible());
    EXPECT_FALSE(s.editor->simpleSwatch()->isVisible());
    EXPECT_EQ(s.editor->modeLine()->styleSheet(), QStringLiteral("background-color: #606060;"));
    s.editor->setParameterAnimationMode(3);
    EXPECT_EQ(events.size(), 1u);

    events.clear();
    s.pick(1);
    // A pick logs the change first, then the edit from the old mode to the new one. The old mode
    // here is 3, which came from code and not from a pick.
    EXPECT_EQ(events, (std::vector<std::string> {"changed 1", "edited 3 1"}));
    events.clear();
    // Mode 8 also has two colours but no speed settings, so the two parts are shown independently
    // of each other.
    s.pick(8);
    EXPECT_EQ(events, (std::vector<std::string> {"changed 8", "edited 1 8"}));
    EXPECT_TRUE(s.editor->doubleFrame()->isVisible());
    EXPECT_FALSE(s.editor->lfoSettings()->isVisible());
    EXPECT_EQ(s.editor->modeLine()->styleSheet(), QStringLiteral("background-color: transparent;"));
    events.clear();
    // Picking the entry that is already current is neither a change nor an edit.
    s.pick(8);
    EXPECT_TRUE(events.empty()) << events.front();
    // A change by code between two picks of the same entry is no edit either.
    s.editor->setParameterAnimationMode(0);
    events.clear();
    // The last pick was 8, but code has since set 0. The pick has to be compared with the current
    // mode, not with the last picked one, or this would log an edit.
    s.pick(0);
    EXPECT_TRUE(events.empty()) << events.front();
}

TEST(OV_Widget_Color, TheGradientRunsFromTheLeftColourToTheRight)
{
    Shown s;
    s.editor->setParameterAnimationMode(3);
    s.editor->setLeftValue(glm::vec4(1.f, 0.f, 0.f, 1.f));
    s.editor->setRightValue(glm::vec4(0.f, 0.f, 1.f, 0.5f));
    EXPECT_EQ(s.editor->gradientFrame()->styleSheet(),
              QStringLiteral(" background : qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop : 0 "
                             "rgba(255,0,0,255) , stop : 1  rgba(0,0,255,128)) "));
    // With two colours the list has nine numbers: the mode, the left colour, then the right one.
    // The alpha of 0.5 is 127.5 of 255 and rounds to 128, as in the style sheet.
    EXPECT_EQ(s.editor->values(), (std::list<int> {3, 255, 0, 0, 255, 0, 0, 255, 128}));
    const glm::vec4 right = s.editor->rightValue();
    // The alpha comes back within 1/65535 and not from the rounded 128, which would give about
    // 0.502. The editor thus keeps more precision than values() shows.
    EXPECT_NEAR(right.a, 0.5f, 1.f / 65535.f);
    EXPECT_FLOAT_EQ(right.b, 1.f);
}

TEST(OV_Widget_Color, TheSpeedOrTempoSwitchIsOneEditPerRealChange)
{
    Shown s;
    s.editor->setParameterAnimationMode(1);
    QSignalSpy modeChanged(s.editor, &OV_Widget_Color::speedOrTempoModeChanged);
    QSignalSpy frequency(s.editor, &OV_Widget_Color::frequencyChanged);
    QSignalSpy edited(s.editor, &OV_Widget_Color::speedOrTempoModeEdited);

    QTest::mouseClick(s.editor->timeButton(), Qt::LeftButton);
    EXPECT_FALSE(s.editor->isTempoMode());
    EXPECT_TRUE(s.editor->speedBox()->isVisible());
    EXPECT_FALSE(s.editor->tempoBox()->isVisible());
    // One click emits the change twice, both times with the final state, so listeners must cope
    // with repeats. The flag is true for speed and false for tempo, the opposite of isTempoMode().
    ASSERT_EQ(modeChanged.count(), 2);
    EXPECT_TRUE(modeChanged[0][0].toBool());
    EXPECT_TRUE(modeChanged[1][0].toBool());
    EXPECT_EQ(frequency.count(), 2);
    // Despite the repeated changes there is a single edit, so one click is one thing to undo.
    ASSERT_EQ(edited.count(), 1);
    EXPECT_TRUE(edited[0][0].toBool());

    // The button already checked: nothing changes, so nothing to undo.
    QTest::mouseClick(s.editor->timeButton(), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 1);
    QTest::mouseClick(s.editor->tempoButton(), Qt::LeftButton);
    EXPECT_TRUE(s.editor->isTempoMode());
    ASSERT_EQ(edited.count(), 2);
    EXPECT_FALSE(edited[1][0].toBool());
    QTest::mouseClick(s.editor->tempoButton(), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 2);

    QSignalSpy tempoChanged(s.editor, &OV_Widget_Color::speedOrTempoModeChanged);
    // The editor is in tempo mode already, yet the setter still announces it, with false for
    // tempo. The check asks for at least one signal and leaves the number open.
    s.editor->setTempoMode(true);
    ASSERT_GE(tempoChanged.count(), 1);
    EXPECT_FALSE(tempoChanged.last()[0].toBool());
    EXPECT_EQ(edited.count(), 2);
}

TEST(OV_Widget_Color, SpeedStepsAndFrequencies)
{
    Shown s;
    s.editor->setParameterAnimationMode(1);
    s.editor->setTempoMode(false);
    std::vector<std::pair<std::string, std::vector<float>>> events;
    QObject::connect(s.editor, &OV_Widget_Color::frequencyEdited,
                     [&](float a, float b) { events.push_back({"edited", {a, b}}); });
    QObject::connect(s.editor, &OV_Widget_Color::frequencyChanged,
                     [&](float f) { events.push_back({"changed", {f}}); });
    OV2::OV_CustomSpinBox* box = s.editor->speedBox();
    box->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
    // The box holds tenths, so one step up moves the frequency from 5 to 5.1. Here the edit comes
    // before the change, the other way round from the mode list.
    QTest::keyClick(box, Qt::Key_Up);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "edited");
    EXPECT_FLOAT_EQ(events[0].second[0], 5.f);
    EXPECT_FLOAT_EQ(events[0].second[1], 5.1f);
    EXPECT_EQ(events[1].first, "changed");
    EXPECT_FLOAT_EQ(events[1].second[0], 5.1f);

    events.clear();
    // 2.345 is 23.45 tenths. The box keeps 23, and frequency() then reads back 2.3, not the number
    // that was set.
    s.editor->setFrequency(2.345f);
    EXPECT_FLOAT_EQ(box->value(), 23.f);
    EXPECT_FLOAT_EQ(s.editor->frequency(), 2.3f);
    // 20 is not taken: the box keeps its 23 and is not moved to a limit.
    s.editor->setFrequency(20.f);
    EXPECT_FLOAT_EQ(box->value(), 23.f);
    for (const auto& e : events)
        EXPECT_NE(e.first, "edited");
    s.editor->setPhase(0.25f);
    EXPECT_FLOAT_EQ(s.editor->phase(), 0.25f);
}

TEST(OV_Widget_Color, EachPhaseEditIsOneEditInCycles)
{
    Shown s;
    s.editor->setParameterAnimationMode(1);
    // The edit signal is on the inner speed controls, while the change is on the editor itself.
    QSignalSpy edited(s.editor->lfoControls(), &OV2::LfoSpeedControls::phaseEdited);
    QSignalSpy changed(s.editor, &OV_Widget_Color::phaseChanged);
    s.editor->setPhase(0.25f);
    EXPECT_EQ(edited.count(), 0) << "a setter is no edit";
    EXPECT_EQ(changed.count(), 1);

    OV2::OV_CustomSpinBox* box = s.editor->phaseBox();
    // A box inside a hidden parent cannot take the focus, so the parent is shown first.
    box->parentWidget()->show();
    box->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
    // The box holds hundredths of a cycle: 25 steps to 26, and the edit reads 0.25 to 0.26.
    QTest::keyClick(box, Qt::Key_Up);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 0.25f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 0.26f);
    box->selectAll();
    // Typing over the selection and pressing Return adds one edit, not one per digit. It starts
    // from 0.26, where the key step ended.
    QTest::keyClicks(box, QStringLiteral("40"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(edited.count(), 2);
    EXPECT_FLOAT_EQ(edited[1][0].toFloat(), 0.26f);
    EXPECT_FLOAT_EQ(edited[1][1].toFloat(), 0.4f);
    EXPECT_FLOAT_EQ(s.editor->phase(), 0.4f);
}

TEST(OV_Widget_Color, OnePickerOpeningIsOneEditWhenTheColourChanged)
{
    Shown s;
    s.editor->setValue(glm::vec4(0.f, 0.f, 0.5f, 1.f));
    // Read back instead of repeating the literal, because the stored 0.5 may be rounded and the
    // old colour is compared exactly below.
    const glm::vec4 before = s.editor->value();
    QSignalSpy edited(s.editor, &OV_Widget_Color::colorEdited);
    QSignalSpy changed(s.editor, &OV_EffectSubGroupProperties::valueChanged);

    QTest::mouseClick(s.editor->simpleSwatch(), Qt::LeftButton);
    OV2::ColorPicker* picker = OV2::test::openPicker();
    ASSERT_NE(picker, nullptr);
    // Opening and closing without a pick leaves the colour as it was, so no edit is made.
    ASSERT_TRUE(OV2::test::closePickerByPressOn(picker, &s.window));
    EXPECT_EQ(edited.count(), 0);

    QTest::mouseClick(s.editor->simpleSwatch(), Qt::LeftButton);
    ASSERT_NE(OV2::test::openPicker(), nullptr);
    // Counted after opening, so that only the two picks below add to it.
    const int clicks = changed.count();
    // The first pick is an intermediate colour, and the second, in the other corner, gives white.
    // Each is a change at once, so the editor follows the picker live.
    OV2::test::pickInSquare(picker, 1.0, 0.0);
    OV2::test::pickInSquare(picker, 0.0, 0.0);
    ASSERT_TRUE(spinUntil([&] { return changed.count() == clicks + 2; }));
    EXPECT_EQ(edited.count(), 0) << "no edit while the picker is open";
    ASSERT_TRUE(OV2::test::closePickerByPressOn(picker, &s.window));
    // The edit comes on closing and spans the whole opening, from the colour before it to the last
    // pick. The colour in between does not appear.
    ASSERT_EQ(edited.count(), 1);
    const auto oldColour = edited[0][0].value<glm::vec4>();
    const auto newColour = edited[0][1].value<glm::vec4>();
    EXPECT_EQ(oldColour, before);
    EXPECT_EQ(newColour, glm::vec4(1.f));
    EXPECT_EQ(s.editor->values(), (std::list<int> {0, 255, 255, 255, 255}));
}

TEST(OV_Widget_Color, ControllerValuesSetTheFixedColourOnTheGuiThreadWhileItLives)
{
    auto editor = std::make_unique<OV_Widget_Color>();
    QSignalSpy edited(editor.get(), &OV_Widget_Color::colorEdited);
    OV2::RessourceClient* client = editor->ressourceClient();
    // The values come from another thread, as a controller's would. The thread is joined before
    // any event runs here, so pushing must not wait for the GUI thread.
    std::thread pusher([client] {
        client->setValue(OV2::AnyValue(127));
        client->setValue(OV2::AnyValue(1.5f));
    });
    pusher.join();
    ASSERT_TRUE(spinUntil([&] { return editor->value() == glm::vec4(0.f, 0.f, 0.f, 1.f); }));
    // A few more rounds of events give the float the chance to arrive, so its being ignored is
    // really tested.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(editor->value(), glm::vec4(0.f, 0.f, 0.f, 1.f)) << "a float is dropped";
    EXPECT_EQ(edited.count(), 0);

    // This value is pushed while the editor lives, but the editor is gone before the GUI thread
    // handles it. The rounds of events after that must not reach the deleted editor; getting
    // through them is the test.
    std::thread late([client] { client->setValue(OV2::AnyValue(64)); });
    late.join();
    editor.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(OV_Widget_Color, TheWheelOverTheUnfocusedModeListScrollsThePanel)
{
    auto* editor = new OV_Widget_Color;
    OV2::test::ScrollPanel scroll(editor);
    ASSERT_TRUE(scroll.exposed);
    ASSERT_TRUE(scroll.active);
    QScrollArea& panel = scroll.panel;
    // With the focus on the panel the list is unfocused, which is what sends the wheel to the
    // scroll bar.
    panel.setFocus();
    QScrollBar* bar = scroll.bar();
    bar->setValue(0);
    if (!OV2::test::realWheelDown(editor->modeBox()))
        GTEST_SKIP() << "needs an X server and xdotool";
    EXPECT_TRUE(spinUntil([&] { return bar->value() > 0; }));
    EXPECT_EQ(editor->parameterAnimationMode(), 0);

    // A focused list takes the wheel.
    editor->modeBox()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return editor->modeBox()->hasFocus(); }));
    const QPoint p = editor->modeBox()->rect().center();
    // One notch down moves the list from mode 0 to 1. The event is sent directly to the list, so
    // this half does not use xdotool.
    QWheelEvent wheel(p, editor->modeBox()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(editor->modeBox(), &wheel);
    EXPECT_EQ(editor->parameterAnimationMode(), 1);
}

TEST(OV_Widget_Color, TheTempoBoxAnswersControllersUnderTheColoursName)
{
    OV_Widget_Color editor;
    editor.setTempoMultiplierLearnableName(QStringLiteral("Color / Plain / Color"), false);
    // The box adds its own name after the given one, which keeps it apart from the colour's other
    // controls.
    EXPECT_EQ(editor.tempoBox()->command(), QStringLiteral("Color / Plain / Color / Color Tempo Mult."));
}

} // namespace test_ov_widget_color

namespace test_ov_widget_color {

TEST(OV_Widget_Color, GroupedEditorsStayInStep)
{
    Shown s;
    OV_Widget_Color b;
    OV_Widget_Color c;
    // Declared after the editors, so the group is destroyed before its members. Only the first
    // editor is in a window; the other two follow without being shown.
    OV2::ControlsGroup<OV_Widget_Color> group;
    for (OV_Widget_Color* editor : {s.editor, &b, &c})
        group.addMember(editor);
    QSignalSpy bChanged(&b, &OV_EffectSubGroupProperties::valueChanged);

    // A pick in one member sets the mode in the others.
    s.pick(4);
    EXPECT_EQ(b.parameterAnimationMode(), 4);
    EXPECT_EQ(c.parameterAnimationMode(), 4);
    s.editor->setLeftValue(glm::vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(b.leftValue(), glm::vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(c.leftValue(), glm::vec4(1.f, 0.f, 0.f, 1.f));
    // The spy was there before the pick, so the mode change added no valueChanged, and the left
    // colour reached this editor exactly once.
    EXPECT_EQ(bChanged.count(), 1) << "one change, not echoed back";
    // No member leads: this value starts from the third editor and reaches the first.
    c.setValue(glm::vec4(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(s.editor->value(), glm::vec4(0.f, 1.f, 0.f, 1.f));
    // All are switched to speed by one click, and the frequency and phase set next come from
    // different members.
    QTest::mouseClick(s.editor->timeButton(), Qt::LeftButton);
    EXPECT_FALSE(b.isTempoMode());
    EXPECT_FALSE(c.isTempoMode());
    c.setFrequency(2.f);
    EXPECT_FLOAT_EQ(s.editor->frequency(), 2.f);
    b.setPhase(0.3f);
    EXPECT_FLOAT_EQ(c.phase(), 0.3f);
    // Back to tempo before the multiplier is set, so the last check runs in the mode that uses it.
    s.editor->setTempoMode(true);
    s.editor->setTempoMultiplier(2.f);
    EXPECT_FLOAT_EQ(b.tempoMultiplier(), 2.f);
    EXPECT_FLOAT_EQ(c.tempoMultiplier(), 2.f);
}

} // namespace test_ov_widget_color
