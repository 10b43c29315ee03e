// The transformation page on the real sequence manager, undo history and
// effects backend: its editors write the selected group's rotation and
// structure parameters by their scales, a user edit is one undo step, the
// structure effects stay exclusive, the page reads the group back by its
// refresh rules without writing, like editors of the six structure effects
// (the colour editors too) keep in step, and its editors carry their fixed
// learn names. On a drawing render pipeline, a rotation edited through the
// editors with real input turns the group's shapes in the rendered frame.

#include "app/Binding/learnableregistration.h"
#include "app/Effects/support_commandnames.h"
#include "app/Groups/support_groupfixture.h"
#include "app/support_playerscene.h"

#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"
#include "app/qml/colorpicker.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/support_colorpicker.h"
#include "app/Interface/ov_widgets/support_listpick.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"
#include "app/stats/ov_stats.h"
#include "src/interface/learnablebase.h"
#include "src/interface/learnablecontrols.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace OV2;
using namespace OV2::test;

namespace {

// Page numbers of the six structure effects in the structure stack. The same order is repeated in
// the arrays of sections, colours and parameter sets below, so one index names an effect's page,
// its editors and its parameters. Moving one entry means moving it in each of those arrays.
constexpr int RadialGlow = 0, WireFrame = 1, RoundTrip = 2, Strokes = 3, Origami = 4, Elastic = 5;

// Each test starts with a group in slot 3 that holds shapes A and B and is the sequence's current
// group, and with a page that is built but still hidden. A hidden page does not read the group, so
// a test that depends on a read calls showPage() first.
class TransformationPageTest : public GroupFixture
{
protected:
    // The page's controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    // The swatches open the picker as in the main window.
    OV2::test::ColorPickerInstalled pickerOpener;
    void SetUp() override
    {
        // The base fixture comes first because the group is made in its sequence. The group is
        // filled and selected before the page is built.
        GroupFixture::SetUp();
        group = makeGroup(3);
        // A failed assertion here ends SetUp before the group is dereferenced, and Google Test
        // then skips the test's body.
        ASSERT_NE(group, nullptr);
        add(*group, A);
        add(*group, B);
        sequence->setCurrentGroup(3);
        page = std::make_unique<OV_EffectGroup_Transformation>();
    }
    void TearDown() override
    {
        // The picker is reached through a static accessor and is not owned by the page, so one
        // left open by a failed test is hidden here before the page goes.
        if (ColorPicker* picker = ColorPicker::existing())
            picker->hide();
        // The page is destroyed while the group and sequence of the base fixture still exist. Left
        // to the member destructor, it would die only after the base TearDown.
        page.reset();
        GroupFixture::TearDown();
    }
    void showPage()
    {
        // An assertion in a helper returns from the helper alone, so after a failed wait the
        // calling test still runs on with the failure recorded.
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 30000));
    }
    // The group's live backend, taken from the fixture's own pointer. It stays reachable when no
    // sequence is selected for editing, which lets a test check that the page wrote nothing.
    GroupEffectsBackend& effects() const { return *group->groupEffectsBackend(); }
    // The structure page of an effect, shown with its Color section open.
    void showColourSection(int index)
    {
        showPage();
        // The swatch and picker tests use real mouse input, so the window has to be active before
        // anything is clicked.
        page->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return page->isActiveWindow(); }));
        auto* form = page->form();
        form->tabWidget_transformation->setCurrentIndex(1);
        form->stackedWidget_structure->setCurrentIndex(index);
        // In the order of the page constants, since the index also picks the stack page above and
        // the editors below.
        OV_Widget_SimpleWidget* sections[6] = {
            form->widget_structureRadialGlowColorCategory, form->widget_structureWireFrameColorCategory,
            form->widget_structureRoundTripColorCategory,  form->widget_structureStrokesColorCategory,
            form->widget_structureOrigamiColorCategory,    form->widget_structureElasticColorCategory};
        // A click on the title bar flips the section, so a section that is already open must be
        // left alone.
        if (sections[index]->isFolded())
            QTest::mouseClick(sections[index]->titleBar(), Qt::LeftButton);
        // Visibility of the swatch is the condition the callers need: it takes the right tab, the
        // right page and an unfolded section together.
        ASSERT_TRUE(spinUntil([&] { return editors(index).color->simpleSwatch()->isVisible(); }));
    }
    // Returns the group's own parameter and not a copy, so a test sees later writes, undo and redo
    // through the same reference.
    AnimableEffectParameter& colourOf(int index) const
    {
        GroupEffectsBackend& e = effects();
        StructEffectParameters* sets[6] = {&e.structRadialGlow(), &e.structWireFrame(), &e.structRoundTrip(),
                                           &e.structStrokes(),    &e.structOrigami(),   &e.structElastic()};
        return sets[index]->color;
    }
    // The fixed colour only. The two ends of an animated colour are read with leftValue() and
    // rightValue().
    glm::vec4 fixedColourOf(int index) const { return anyCast<glm::vec4>(colourOf(index).value()); }
    // Within one step of eight bits per channel: the colours pass through QColor.
    bool allColoursAre(glm::vec4 colour) const
    {
        // The largest difference over the four channels, alpha included, must stay below 0.5 /
        // 255, about 0.002. Colours that differ by a whole eight-bit step, 1 / 255, in a single
        // channel do not match.
        auto near = [colour](glm::vec4 v) {
            const glm::vec4 d = glm::abs(v - colour);
            return std::max(std::max(d.r, d.g), std::max(d.b, d.a)) < 0.5f / 255.f;
        };
        // Both the parameter and its editor are compared for each effect, so this holds only when
        // a change has reached the group and all six pages.
        for (int i = 0; i < 6; ++i)
            if (!near(fixedColourOf(i)) || !near(editors(i).color->value()))
                return false;
        return true;
    }
    const OV_EffectGroup_Transformation::StructureEditors& editors(int index) const
    {
        // Index as in the page constants. The reference belongs to the page and ends with it.
        return page->structureEditors(index);
    }
    // Switches an effect and waits for the switch.
    void toggle(Effect effect, bool on)
    {
        // The callback writes to this local by reference, so the function has to wait for it
        // before it returns.
        bool done = false;
        effects().toggleEffect(effect, on, [&](bool) { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
        settle();
    }

    // Exists before SetUp builds the page; the click counts of the rotation switch are read from
    // it.
    OV_Stats stats;
    // Not owned by this class: it is the pointer that makeGroup() returned.
    OV_GroupContent* group = nullptr;
    std::unique_ptr<OV_EffectGroup_Transformation> page;
};

TEST_F(TransformationPageTest, EditorsWriteTheSelectedGroupByTheirScales)
{
    // The editors worked with mouse or keys must be on screen. Those set by code further down are
    // on pages that may be covered.
    showPage();
    const auto& rotation = page->rotationEditors();
    page->form()->tabWidget_transformation->setCurrentIndex(0);

    // Rotation speed: slider 0..100, to the end.
    QTest::keyClick(rotation.speed->slider(), Qt::Key_End);
    // The end of the slider is 100 and one step is worth 0.02, which gives 100 * 0.02 = 2. The key
    // goes through the event path, so the result is waited for.
    EXPECT_TRUE(spinUntil([&] { return effects().rotation().frequency == 2.0f; }))
        << effects().rotation().frequency;
    // The offset slider runs below zero. Its lower end is -50, and at 0.01 a step that is -0.5,
    // half a turn back.
    QTest::keyClick(rotation.phaseOffset->slider(), Qt::Key_Home);
    EXPECT_TRUE(spinUntil([&] { return effects().rotation().phaseOffset == -0.5f; }))
        << effects().rotation().phaseOffset;
    // A value set by code is written before the call returns, so it is checked without a wait: 25
    // * 0.01 = 0.25.
    rotation.phaseOffset->setValue(25);
    EXPECT_FLOAT_EQ(effects().rotation().phaseOffset, 0.25f);

    QTest::mouseClick(rotation.direction->leftButton(), Qt::LeftButton);
    EXPECT_EQ(effects().rotation().direction, LEFT);
    QTest::mouseClick(rotation.direction->rightButton(), Qt::LeftButton);
    EXPECT_EQ(effects().rotation().direction, RIGHT);
    // The default button gives up a custom centre, which leaves each shape turning about its own.
    QTest::mouseClick(rotation.center->defaultButton(), Qt::LeftButton);
    EXPECT_FALSE(effects().rotation().usesCustomCenter);

    // Structure editors write their own effect, shown or not.
    editors(RadialGlow).thickness->setValue(3.0f);
    // The detour by 3 makes the step to 1 a real change even where the editor already stands at 1,
    // its starting value. The write is then 1 * 0.01 = 0.01.
    editors(RadialGlow).thickness->setValue(1.0f);
    EXPECT_FLOAT_EQ(effects().structRadialGlow().thickness.floatValue(), 0.01f);
    editors(RoundTrip).depth->setValue(60.0f);
    // Depth has the same scale as thickness: 80 * 0.01 = 0.8.
    editors(RoundTrip).depth->setValue(80.0f);
    EXPECT_FLOAT_EQ(effects().structRoundTrip().depth.floatValue(), 0.8f);
    // Speed steps are worth 0.02, as for the rotation, so 50 gives 1.0.
    editors(Strokes).speed->setValue(50.0f);
    EXPECT_FLOAT_EQ(effects().structStrokes().speed.floatValue(), 1.0f);

    // One editor feeds two fields: the value 4 goes to waves and the multiplier 3 to strokes.
    editors(RadialGlow).instances->setMultiplier(3);
    editors(RadialGlow).instances->setValue(4);
    EXPECT_EQ(effects().structRadialGlow().waves, 4u);
    EXPECT_EQ(effects().structRadialGlow().strokes, 3u);

    struct LinkCase
    {
        ThreeChoice choice;
        bool linked;
    };
    // Of the three choices only Left links the strings. Starting with Right and ending with Middle
    // checks the unlinked result both before and after the linked one.
    for (const LinkCase& c : {LinkCase{Right, false}, LinkCase{Left, true}, LinkCase{Middle, false}}) {
        editors(Elastic).link->setValue(c.choice);
        EXPECT_EQ(effects().structElastic().stringToggled, c.linked) << "Link choice " << int(c.choice);
    }
    editors(Elastic).motion->setValue(Right);
    EXPECT_EQ(effects().structElastic().type, 2);

    // These buttons get real clicks, so their page and tab are brought to the front first.
    page->form()->stackedWidget_structure->setCurrentIndex(WireFrame);
    page->form()->tabWidget_transformation->setCurrentIndex(1);
    QTest::mouseClick(editors(WireFrame).direction->leftButton(), Qt::LeftButton);
    // The structure sets store a direction as 0 for left and 1 for right, where the rotation
    // stores LEFT and RIGHT.
    EXPECT_EQ(effects().structWireFrame().direction, 0);
    QTest::mouseClick(editors(WireFrame).direction->rightButton(), Qt::LeftButton);
    EXPECT_EQ(effects().structWireFrame().direction, 1);
}

TEST_F(TransformationPageTest, NothingIsWrittenWithoutASelectedGroup)
{
    showPage();
    // A default SceneID selects no sequence, so the page finds no group to write to, while the
    // fixture's group lives on and can be compared.
    sequences->setEditedSequence(SceneID());
    const float before = effects().rotation().frequency;
    // Both ways in are tried: a value set by code, then a key on the slider.
    page->rotationEditors().speed->setValue(90);
    QTest::keyClick(page->rotationEditors().speed->slider(), Qt::Key_Home);
    // Lets a write that might be queued arrive. Without it the comparison could pass merely
    // because it came too early.
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(effects().rotation().frequency, before);
    // The page's own looks still follow.
    page->onRotationToggled(true);
    // The effect stays off in the group while the tab icon below shows it as on, so the icon
    // follows the call and not the group's state.
    EXPECT_FALSE(effects().hasEffect(Effect::Rotation));
    const QImage on = QIcon(QStringLiteral(":/icones/effects_categories/transformation_rotation_40x32_on.png"))
                          .pixmap(20, 16)
                          .toImage();
    EXPECT_EQ(page->form()->tabWidget_transformation->tabIcon(0).pixmap(20, 16).toImage(), on);
}

TEST_F(TransformationPageTest, SwitchingRotationOnCountsEachTimeAndShowsTheOnIcon)
{
    showPage();
    // A live reference into the statistics. The starting count is kept apart, so the test compares
    // a difference and not an absolute number.
    int& count = stats.values().clicks[5];
    const int before = count;
    const QString onPath = QStringLiteral(":/icones/effects_categories/transformation_rotation_40x32_on.png");
    const QString offPath = QStringLiteral(":/icones/effects_categories/transformation_rotation_40x32_off.png");
    // If the two icons rendered alike, or both failed to load, the comparisons below would pass
    // for either state.
    ASSERT_NE(QIcon(onPath).pixmap(20, 16).toImage(), QIcon(offPath).pixmap(20, 16).toImage());
    auto tabIcon = [&] { return page->form()->tabWidget_transformation->tabIcon(0).pixmap(20, 16).toImage(); };

    page->onRotationToggled(true);
    ASSERT_TRUE(spinUntil([&] { return effects().hasEffect(Effect::Rotation); }));
    EXPECT_EQ(tabIcon(), QIcon(onPath).pixmap(20, 16).toImage());
    page->onRotationToggled(false);
    ASSERT_TRUE(spinUntil([&] { return !effects().hasEffect(Effect::Rotation); }));
    EXPECT_EQ(tabIcon(), QIcon(offPath).pixmap(20, 16).toImage());
    page->onRotationToggled(true);
    ASSERT_TRUE(spinUntil([&] { return effects().hasEffect(Effect::Rotation); }));
    // On, off, on adds two: switching off is not counted, and switching on again counts anew.
    EXPECT_EQ(count, before + 2);
}

TEST_F(TransformationPageTest, AnAxisToggledByHandIsOneUndoStepOfThatAxisAlone)
{
    showPage();
    page->form()->tabWidget_transformation->setCurrentIndex(0);
    OV_Widget_3dRotation* axes = page->rotationEditors().axes;
    const RotationEffectParameters& rotation = effects().rotation();
    // Copies, because the rotation above is a live reference. They are what the undo has to leave
    // untouched.
    const bool x = rotation.applyOnX, z = rotation.applyOnZ;
    ASSERT_FALSE(rotation.applyOnY);
    // Y must be off in both the group and the widget, otherwise the click would switch it off and
    // the rest would test the reverse.
    ASSERT_FALSE(axes->isYChecked());
    const std::size_t before = undo->doneCount();

    // Buttons are numbered 0, 1, 2 for X, Y, Z.
    QTest::mouseClick(axes->button(1), Qt::LeftButton);
    settle();
    EXPECT_TRUE(rotation.applyOnY);
    EXPECT_TRUE(axes->isYChecked());
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    // The group is waited for, and the widget is then expected to agree at once.
    ASSERT_TRUE(spinUntil([&] { return !rotation.applyOnY; }));
    EXPECT_FALSE(axes->isYChecked());
    EXPECT_EQ(rotation.applyOnX, x);
    EXPECT_EQ(rotation.applyOnZ, z);
    EXPECT_EQ(axes->isXChecked(), x);
    EXPECT_EQ(axes->isZChecked(), z);
    // The undo sets the axis widget through a refresh. A refresh flag left on would keep later
    // user edits from being written.
    EXPECT_FALSE(page->isRefreshing());

    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return rotation.applyOnY; }));
    EXPECT_TRUE(axes->isYChecked());
}

TEST_F(TransformationPageTest, UndoingAnAxisInsideARefreshKeepsTheRefreshGoing)
{
    showPage();
    OV_Widget_3dRotation* axes = page->rotationEditors().axes;
    // Gives the undo history a step on the Z axis for the nested undo to take back.
    QTest::mouseClick(axes->button(2), Qt::LeftButton);
    settle();
    ASSERT_TRUE(effects().rotation().applyOnZ);
    // The speed editor's change, in the middle of a read, runs the axis
    // undo; the phase offset read after it must still write nothing back.
    effects().rotation().frequency = 0.3f;
    // Deliberately between two steps: 0.257 is 25.7 steps, which the editor shows as 26. If the
    // read wrote anything back, the group would hold 0.26 instead.
    effects().rotation().phaseOffset = 0.257f;
    bool undone = false;
    // Connected with the page as context, so the lambda goes with the page. The flag lets only the
    // first change run the undo, since the undo itself may lead to further changes during the same
    // read.
    QObject::connect(page->rotationEditors().speed, &OV_EffectSubGroupProperties::valueChanged, page.get(), [&] {
        if (!undone) {
            undone = true;
            undo->undoLastDoneAction();
        }
    });
    // The page is visible, so it reads at once, and the lambda has run by the time this returns.
    page->updateFromSelectedGroup();
    ASSERT_TRUE(undone);
    ASSERT_TRUE(spinUntil([&] { return !effects().rotation().applyOnZ; }));
    settle();
    EXPECT_FALSE(axes->isZChecked());
    // The value is still the unrounded one: the nested undo ended its own refresh without ending
    // the outer one.
    EXPECT_FLOAT_EQ(effects().rotation().phaseOffset, 0.257f);
    EXPECT_FALSE(page->isRefreshing());
}

TEST_F(TransformationPageTest, LfoRangeEndsStaySortedThroughUndoAndRedo)
{
    showPage();
    OV_Widget_SlidersMode* speed = editors(RadialGlow).speed;
    AnimableEffectParameter& parameter = effects().structRadialGlow().speed;
    // The direct path: left 80 and right 20 give 0.4 to 1.6.
    speed->setParameterAnimationMode(1);
    // In steps of 0.02 the left end is 80 * 0.02 = 1.6 and the right end 20 * 0.02 = 0.4. The ends
    // arrive crossed, and the parameter must hold them sorted, the smaller on the left.
    speed->setLeftValue(80.0f);
    speed->setRightValue(20.0f);
    EXPECT_FLOAT_EQ(parameter.leftValue<float>(), 0.4f);
    EXPECT_FLOAT_EQ(parameter.rightValue<float>(), 1.6f);
    // The left end edited from 80 down to 10 while the right end is 20:
    // its undo puts 80 back, past the right end.
    parameter.setMinValue(AnyValue(0.2f));
    // The range 0.2 to 0.4 is 10 to 20 in the editor's steps, the state after the edit announced
    // below.
    parameter.setMaxValue(AnyValue(0.4f));
    const std::size_t before = undo->doneCount();
    // The edit signal is sent by hand with its old and new value, so the history records exactly
    // 80 to 10, whatever the widget shows.
    emit speed->lfoMinEdited(80.0f, 10.0f);
    settle();
    ASSERT_EQ(undo->doneCount(), before + 1);
    undo->undoLastDoneAction();
    // The right end is 0.4 before the undo and 1.6 after it, so a value above 0.5 tells that the
    // undo has arrived.
    ASSERT_TRUE(spinUntil([&] { return parameter.rightValue<float>() > 0.5f; }));
    EXPECT_FLOAT_EQ(parameter.leftValue<float>(), 0.4f);
    EXPECT_FLOAT_EQ(parameter.rightValue<float>(), 1.6f);
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return parameter.leftValue<float>() < 0.3f; }));
    EXPECT_FLOAT_EQ(parameter.leftValue<float>(), 0.2f);
    // Only the order is required of the right end after the redo, not a particular value.
    EXPECT_LE(parameter.leftValue<float>(), parameter.rightValue<float>());
}

// A step of the LFO phase box of a structure's colour or speed editor
// reaches its parameter as it is made and is one undo step; undo and redo
// bring the parameter and the box back. The editors keep the box hidden
// (the phase is reached through the editor's interface and its learn name),
// so the key goes to the box itself.
TEST_F(TransformationPageTest, AnLfoPhaseStepReachesTheParameterAndIsOneUndoStep)
{
    showPage();
    // The two editors are of different classes, so each case brings its own way to switch its
    // animation on and the loop can treat them alike.
    struct Case
    {
        const char* name;
        QWidget* editor;
        OV_CustomSpinBox* box;
        AnimableEffectParameter* parameter;
        std::function<void()> animate;
    };
    OV_Widget_Color* colour = editors(RadialGlow).color;
    OV_Widget_SlidersMode* speed = editors(RadialGlow).speed;
    const Case cases[] = {
        {"colour", colour, colour->phaseBox(), &colourOf(RadialGlow), [colour] { colour->setParameterAnimationMode(1); }},
        {"speed", speed, speed->phaseBox(), &effects().structRadialGlow().speed,
         [speed] { speed->setParameterAnimationMode(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The phase belongs to the animated modes, so the editor is put in mode 1 first. That
        // comes before the undo count is taken and is no part of the expected step.
        c.animate();
        settle();
        ASSERT_FLOAT_EQ(c.parameter->phase(), 0.f);
        const std::size_t before = undo->doneCount();
        QTest::keyClick(c.box, Qt::Key_Up);
        // One key press moves the box from 0 to 1, and a box step is a hundredth of a phase: 0.01.
        ASSERT_TRUE(spinUntil([&] { return std::abs(c.parameter->phase() - 0.01f) < 1e-5f; }));
        settle();
        EXPECT_EQ(undo->doneCount(), before + 1);
        undo->undoLastDoneAction();
        // Parameter and box are waited for together, each within its own scale: the box's
        // tolerance is larger because its numbers are a hundred times the phase.
        EXPECT_TRUE(spinUntil([&] { return std::abs(c.parameter->phase()) < 1e-5f && std::abs(c.box->value()) < 1e-4f; }));
        undo->redoLastUndoneAction();
        EXPECT_TRUE(spinUntil([&] {
            return std::abs(c.parameter->phase() - 0.01f) < 1e-5f && std::abs(c.box->value() - 1.f) < 1e-4f;
        }));
    }
}

TEST_F(TransformationPageTest, StructureChoiceSwitchesOnlyOnceAllSixCountsArrived)
{
    // A fake switch whose five switch-offs complete from another thread in
    // reverse order, after the direct count of the chosen effect.
    struct Call
    {
        Effect effect;
        bool on;
    };
    std::vector<Call> calls;
    std::vector<std::function<void(bool)>> pending;
    std::vector<std::string> events;
    // Switching on reports back at once, on the calling thread. Switching off only stores its
    // callback, so the test decides when and where each one completes.
    auto toggle = [&](Effect e, bool on, const std::function<void(bool)>& switched) {
        calls.push_back({e, on});
        if (on) {
            events.push_back("on " + std::to_string(int(e)));
            switched(true);
        } else {
            pending.push_back(switched);
        }
    };
    bool done = false;
    bool doneOnGui = false;
    // The first argument says whether the category is on. The function returns with the
    // switch-offs still open, so nothing has completed yet.
    OV_EffectGroup_Transformation::chooseStructureEffect(true, toggle, Effect::StructOrigami, [&] {
        done = true;
        doneOnGui = QThread::currentThread() == qApp->thread();
        events.push_back("done");
    });
    // The five other effects are asked to go off first, and the chosen one has not been asked for
    // in any way.
    ASSERT_EQ(calls.size(), 5u);
    for (const Call& c : calls) {
        EXPECT_FALSE(c.on);
        EXPECT_NE(c.effect, Effect::StructOrigami);
    }
    EXPECT_EQ(int(calls.front().effect), int(Effect::StructElastic));
    // The callbacks come from a second thread, last asked first, so the count may depend neither
    // on the order nor on the thread.
    std::thread render([&] {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            (*it)(true);
    });
    // After the join nothing touches the shared vectors from the other thread, so they can be read
    // without a lock.
    render.join();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // The completion has to run on the GUI thread although the last callback came from another
    // one.
    EXPECT_TRUE(doneOnGui);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(int(calls.back().effect), int(Effect::StructOrigami));
    EXPECT_TRUE(calls.back().on);
    // The chosen effect, number 20, is switched on before the completion is told. The reverse
    // order would let a caller look at the group too early.
    EXPECT_EQ(events, (std::vector<std::string>{"on 20", "done"}));

    // With the category off nothing is switched and the completion runs.
    calls.clear();
    done = false;
    OV_EffectGroup_Transformation::chooseStructureEffect(false, toggle, Effect::StructStrokes, [&] { done = true; });
    // Checked without a wait: with the category off there is nothing to wait for, and the
    // completion runs inside the call.
    EXPECT_TRUE(done);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TransformationPageTest, StructureChoiceOnTheGroupMovesTheSwitchedOnEffect)
{
    toggle(Effect::StructWireFrame, true);
    bool done = false;
    // Taken inside the completion, because a look at the group afterwards could not tell whether
    // the effect was on in time.
    bool origamiOnAtDone = false;
    OV_EffectGroup_Transformation::chooseStructureEffect(effects(), Effect::StructOrigami, [&] {
        done = true;
        origamiOnAtDone = effects().hasEffect(Effect::StructOrigami);
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(origamiOnAtDone);
    EXPECT_FALSE(effects().hasEffect(Effect::StructWireFrame));
    int on = 0;
    // Walks the enum values from the first structure effect to the last. With Origami on, a count
    // of one means the other five are off.
    for (int e = int(Effect::StructRadialGlow); e <= int(Effect::StructElastic); ++e)
        on += effects().hasEffect(Effect(e)) ? 1 : 0;
    EXPECT_EQ(on, 1);
}

TEST_F(TransformationPageTest, ChoosingAStructureEffectMovesTheSwitchAndItsUndoMovesItBack)
{
    // Switched on before the page is shown, so the first read already finds WireFrame and displays
    // it.
    toggle(Effect::StructWireFrame, true);
    showPage();
    auto* form = page->form();
    form->tabWidget_transformation->setCurrentIndex(1);
    ASSERT_EQ(int(page->displayedEffect()), int(Effect::StructWireFrame));
    const std::size_t before = undo->doneCount();
    // The mode buttons are found by the effect's enum value and not by the page number.
    QTest::mouseClick(form->widget_structureMode->buttonOfMode(int(Effect::StructOrigami)), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return effects().hasEffect(Effect::StructOrigami); }));
    settle();
    EXPECT_FALSE(effects().hasEffect(Effect::StructWireFrame));
    EXPECT_EQ(form->stackedWidget_structure->currentIndex(), Origami);
    // The choice switches one effect off and another on, yet the user takes it back as one step.
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return effects().hasEffect(Effect::StructWireFrame); }));
    settle();
    EXPECT_FALSE(effects().hasEffect(Effect::StructOrigami));
    // The undo must carry the mode buttons and the stack along with the group, or the page would
    // show the editors of an absent effect.
    EXPECT_EQ(int(form->widget_structureMode->structureMode()), int(Effect::StructWireFrame));
    EXPECT_EQ(form->stackedWidget_structure->currentIndex(), WireFrame);

    // With the category off the choice switches nothing on; the page follows.
    toggle(Effect::StructWireFrame, false);
    QTest::mouseClick(form->widget_structureMode->buttonOfMode(int(Effect::StructStrokes)), Qt::LeftButton);
    settle();
    EXPECT_EQ(form->stackedWidget_structure->currentIndex(), Strokes);
    // The page turned to Strokes, but choosing a page must not turn the category on.
    for (int e = int(Effect::StructRadialGlow); e <= int(Effect::StructElastic); ++e)
        EXPECT_FALSE(effects().hasEffect(Effect(e))) << e;
}

TEST_F(TransformationPageTest, AHiddenPageReadsOnceWhenShownAndRotationRoundsToNearest)
{
    RotationEffectParameters& rotation = effects().rotation();
    // Fifteen steps of 0.02. The stored float need not divide back to exactly 15, so a read that
    // cut off instead of rounding could land on 14.
    rotation.frequency = 15 * 0.02f;
    rotation.phaseOffset = 0.257f;
    rotation.applyOnY = true;
    EXPECT_TRUE(page->isDirty()) << "a new page reads the group when first shown";
    showPage();
    EXPECT_EQ(page->rotationEditors().speed->sliderPositionFromSpinBox(), 15);
    // 0.257 is 25.7 steps and rounds up to 26; cutting off would give 25.
    EXPECT_EQ(page->rotationEditors().phaseOffset->sliderPositionFromSpinBox(), 26);
    EXPECT_TRUE(page->rotationEditors().axes->isYChecked());
    EXPECT_FALSE(page->isDirty());

    rotation.frequency = 0.5f;
    // A visible page reads immediately: 0.5 / 0.02 = 25.
    page->updateFromSelectedGroup();
    EXPECT_EQ(page->rotationEditors().speed->sliderPositionFromSpinBox(), 25);

    // Hidden: nothing is read until shown again.
    page->hide();
    rotation.frequency = 0.2f;
    page->updateFromSelectedGroup();
    // The group now holds 0.2, but the editor keeps its old position because a hidden page does
    // not read.
    EXPECT_EQ(page->rotationEditors().speed->sliderPositionFromSpinBox(), 25);
    // Marked by hand, the page reads again when it is next shown: 0.2 / 0.02 = 10.
    page->markDirty();
    showPage();
    EXPECT_EQ(page->rotationEditors().speed->sliderPositionFromSpinBox(), 10);
}

TEST_F(TransformationPageTest, WithTheCategoryOnTheLoadShowsAndReadsOnlyThePresentEffect)
{
    toggle(Effect::StructStrokes, true);
    effects().structStrokes().direction = 1;
    // The same direction goes into a present and an absent effect. The two editors can then differ
    // only through what the page chose to read.
    effects().structWireFrame().direction = 1;
    effects().structStrokes().phaseOffset = 0.257f;
    showPage();
    EXPECT_EQ(page->form()->stackedWidget_structure->currentIndex(), Strokes);
    EXPECT_EQ(int(page->displayedEffect()), int(Effect::StructStrokes));
    EXPECT_EQ(editors(Strokes).direction->direction(), int(RIGHT));
    EXPECT_EQ(editors(WireFrame).direction->direction(), int(LEFT)) << "an absent effect is not read";
    EXPECT_EQ(editors(Strokes).phaseOffset->sliderPositionFromSpinBox(), 26);

    // Category off: all six are read.
    toggle(Effect::StructStrokes, false);
    // The page is already visible, so the read happens within the call, and WireFrame's stored
    // direction shows at last.
    page->updateFromSelectedGroup();
    EXPECT_EQ(editors(WireFrame).direction->direction(), int(RIGHT));
}

TEST_F(TransformationPageTest, ReadingTheGroupWritesNothingBack)
{
    showPage();
    // Distinct stored values per effect: a load that wrote would copy one
    // effect's values into the others through the controls groups.
    const float thickness[6] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f};
    StructEffectParameters* sets[6] = {&effects().structRadialGlow(), &effects().structWireFrame(),
                                       &effects().structRoundTrip(), &effects().structStrokes(),
                                       &effects().structOrigami(),   &effects().structElastic()};
    for (int i = 0; i < 6; ++i) {
        sets[i]->thickness.applyValue(AnyValue(thickness[i]), effects().groupObjects(), 0);
        // A second field with its own value for each effect, 0 to 0.5, so that editors of another
        // kind than thickness are covered too.
        sets[i]->innerPhase = 0.1f * float(i);
    }
    // A page change loads its effect; so do the tab loads.
    for (int index : {Origami, RadialGlow, Elastic})
        page->form()->stackedWidget_structure->setCurrentIndex(index);
    page->updateFromSelectedGroup();
    // Each tab is entered once. Entering a tab loads its editors, and the loads must be as silent
    // as the direct read above.
    page->form()->tabWidget_transformation->setCurrentIndex(1);
    page->form()->tabWidget_transformation->setCurrentIndex(0);
    // Any value copied between effects would show up, since no two effects were given the same
    // number.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(sets[i]->thickness.floatValue(), thickness[i]) << "effect " << i;
        EXPECT_FLOAT_EQ(sets[i]->innerPhase, 0.1f * float(i)) << "effect " << i;
    }
    EXPECT_FALSE(page->isRefreshing());
}

TEST_F(TransformationPageTest, OneThicknessDragWritesEverySixEffectsOnce)
{
    showPage();
    StructEffectParameters* sets[6] = {&effects().structRadialGlow(), &effects().structWireFrame(),
                                       &effects().structRoundTrip(), &effects().structStrokes(),
                                       &effects().structOrigami(),   &effects().structElastic()};
    std::vector<int> writes(6, 0);
    // Counts each announcement of a changed value, with its own counter per effect.
    for (int i = 0; i < 6; ++i)
        QObject::connect(&sets[i]->thickness, &AnimableParameterBase::valueChanged, page.get(),
                         [&writes, i] { ++writes[std::size_t(i)]; });
    QSlider* slider = editors(RadialGlow).thickness->slider();
    const std::size_t before = undo->doneCount();
    // A single key press to the end of the slider stands for the drag: one change of the editor.
    QTest::keyClick(slider, Qt::Key_End);
    // Waits for the last of the six, then lets the rest settle, so that a second write to any
    // effect would still be counted.
    ASSERT_TRUE(spinUntil([&] { return writes[5] > 0; }));
    settle();
    for (int i = 0; i < 6; ++i) {
        // The six editors follow each other. Should a follower send the value round again, some
        // count would rise above one.
        EXPECT_EQ(writes[std::size_t(i)], 1) << "effect " << i;
        EXPECT_FLOAT_EQ(sets[i]->thickness.floatValue(), editors(RadialGlow).thickness->value() * 0.01f);
        EXPECT_FLOAT_EQ(editors(i).thickness->value(), editors(RadialGlow).thickness->value());
    }
    // Proves that the key moved the slider: the editor starts at 1, and without a change the
    // comparisons above would say little.
    EXPECT_GT(editors(RadialGlow).thickness->value(), 1.0f);
    EXPECT_LE(undo->doneCount(), before + 1) << "the change path records nothing of its own";
}

TEST_F(TransformationPageTest, APickedColourIsOneUndoStepThatEverySixEffectsFollow)
{
    showColourSection(Strokes);
    // Two colours that lie far apart, so the tolerance cannot take one for the other.
    const glm::vec4 blue(0.f, 0.f, 0.5f, 1.f), white(1.f);
    // A colour set by code reaches every structure effect, with no step.
    const std::size_t before = undo->doneCount();
    editors(Strokes).color->setValue(blue);
    EXPECT_TRUE(spinUntil([&] { return allColoursAre(blue); })) << fixedColourOf(RadialGlow).b;
    EXPECT_EQ(undo->doneCount(), before);

    QTest::mouseClick(editors(Strokes).color->simpleSwatch(), Qt::LeftButton);
    ColorPicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The corner (0, 0) of the picker's square is the pick that is expected to give white.
    pickInSquare(picker, 0.0, 0.0);
    ASSERT_TRUE(spinUntil([&] { return allColoursAre(white); })) << fixedColourOf(Origami).b;
    EXPECT_EQ(undo->doneCount(), before) << "no step while the picker is open";
    // The undo step is made on closing, so one visit to the picker is one step however many
    // colours were tried in it.
    ASSERT_TRUE(closePickerByPressOn(picker, page.get()));
    settle();
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return allColoursAre(blue); })) << fixedColourOf(Elastic).r;
    // The undo set all six editors, and no refresh may be left running after that.
    EXPECT_FALSE(page->isRefreshing());
    undo->redoLastUndoneAction();
    EXPECT_TRUE(spinUntil([&] { return allColoursAre(white); })) << fixedColourOf(WireFrame).b;
}

TEST_F(TransformationPageTest, AColourModePickedInTheListAnimatesEverySixEffectsAndUndoesInOneStep)
{
    showColourSection(RoundTrip);
    OV_Widget_Color* editor = editors(RoundTrip).color;
    const glm::vec4 left(1.f, 0.f, 0.f, 1.f), right(0.f, 1.f, 0.f, 1.f);
    // The two ends are set while the colour is still fixed, before the starting count is taken.
    // The switch to an animated mode later has to bring them to all six effects.
    editor->setLeftValue(left);
    editor->setRightValue(right);
    ASSERT_EQ(colourOf(Elastic).animationMode(), 0);
    const std::size_t before = undo->doneCount();

    // An assertion that fails inside the helper only returns from the helper. The wrapper makes it
    // stop this test as well.
    ASSERT_NO_FATAL_FAILURE(pickFromList(editor->modeBox(), 1));
    // Like allColoursAre(), it asks the parameter and the editor of each effect, so neither side
    // can lag unnoticed.
    auto allAnimated = [&](int mode) {
        for (int i = 0; i < 6; ++i)
            if (colourOf(i).animationMode() != mode || editors(i).color->parameterAnimationMode() != mode)
                return false;
        return true;
    };
    ASSERT_TRUE(spinUntil([&] { return allAnimated(1); })) << colourOf(RadialGlow).animationMode();
    settle();
    EXPECT_EQ(undo->doneCount(), before + 1);
    for (int i = 0; i < 6; ++i) {
        // Compared exactly and not within a tolerance: channels of 0 and 1 pass through eight bits
        // unchanged.
        EXPECT_EQ(colourOf(i).leftValue<glm::vec4>(), left) << "effect " << i;
        EXPECT_EQ(colourOf(i).rightValue<glm::vec4>(), right) << "effect " << i;
    }

    undo->undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return allAnimated(0); })) << colourOf(Strokes).animationMode();
    undo->redoLastUndoneAction();
    EXPECT_TRUE(spinUntil([&] { return allAnimated(1); })) << colourOf(Strokes).animationMode();
}

TEST_F(TransformationPageTest, InstancesMultiplierGoesOnlyToEditorsThatShowOne)
{
    showPage();
    // WireFrame shows a multiplier, so it can pass on both numbers, the 4 and the 7.
    editors(WireFrame).instances->setMultiplier(4);
    editors(WireFrame).instances->setValue(7);
    for (int i : {RadialGlow, WireFrame, RoundTrip}) {
        EXPECT_EQ(editors(i).instances->multiplier(), 4) << i;
        EXPECT_EQ(editors(i).instances->value(), 7) << i;
    }
    // These three take over the value but keep a multiplier of 1, as they show none that the user
    // could correct.
    for (int i : {Strokes, Origami, Elastic}) {
        EXPECT_EQ(editors(i).instances->multiplier(), 1) << i;
        EXPECT_EQ(editors(i).instances->value(), 7) << i;
    }
    // Where the numbers end up depends on the effect: RoundTrip keeps the multiplier 4 in strokes,
    // while Strokes keeps the instance value 7 in its field of the same name, and Origami has a
    // field called instances.
    EXPECT_EQ(effects().structRoundTrip().strokes, 4u);
    EXPECT_EQ(effects().structStrokes().strokes, 7u);
    EXPECT_EQ(effects().structOrigami().instances, 7u);
    // A phase offset is shared too.
    editors(Elastic).phaseOffset->setValue(-20);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(editors(i).phaseOffset->sliderPositionFromSpinBox(), -20) << i;
    // Twenty steps back at 0.01 each; WireFrame got it from the Elastic editor.
    EXPECT_FLOAT_EQ(effects().structWireFrame().phaseOffset, -0.2f);
}

TEST_F(TransformationPageTest, TheControlsGroupsDieOnceEachWithThePage)
{
    // A copy of the list, since the page that hands it out is destroyed below. The pointers in it
    // must not be followed after that.
    std::vector<QObject*> groups = page->controlsGroups();
    std::vector<int> deaths(groups.size(), 0);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        ASSERT_NE(groups[i], nullptr);
        // Connected without a context object. With the page as context, its own destruction could
        // cut the connections before the groups announce theirs.
        QObject::connect(groups[i], &QObject::destroyed, [&deaths, i] { ++deaths[i]; });
    }
    page.reset();
    // A count of 0 would be a group that outlived the page.
    for (int d : deaths)
        EXPECT_EQ(d, 1);
}

TEST_F(TransformationPageTest, FoldingOneSectionFoldsItsKindOnEveryStructurePage)
{
    // The page stays hidden here: folding is the state of the sections and does not need them on
    // screen.
    auto* form = page->form();
    QMetaObject::invokeMethod(page.get(), "onwidget_structureWireFrameSpeedCategoryValueChanged", Q_ARG(bool, true));
    // Sections are grouped by kind: 0 is Color, 2 is Speed and 4 is Path. The state is kept per
    // kind, not per effect.
    EXPECT_TRUE(page->isSectionKindUnfolded(2));
    EXPECT_FALSE(page->isSectionKindUnfolded(0));
    for (QObject* section : {static_cast<QObject*>(form->widget_structureOrigamiSpeedCategory),
                             static_cast<QObject*>(form->widget_structureRadialGlowSpeedCategory),
                             static_cast<QObject*>(form->widget_structureElasticSpeedCategory)})
        EXPECT_FALSE(static_cast<OV_Widget_SimpleWidget*>(section)->isFolded()) << section->objectName().toStdString();
    // The Speed sections opened on every page checked, while Color, another kind, stayed shut.
    EXPECT_TRUE(form->widget_structureElasticColorCategory->isFolded());
    // A click on a section's title bar folds the same kind everywhere.
    QTest::mouseClick(form->widget_structureStrokesColorCategory->titleBar(), Qt::LeftButton);
    EXPECT_FALSE(form->widget_structureStrokesColorCategory->isFolded());
    EXPECT_FALSE(form->widget_structureOrigamiColorCategory->isFolded());
    EXPECT_TRUE(page->isSectionKindUnfolded(0));
    // The Elastic Type section folds alone.
    QTest::mouseClick(form->widget_structureElasticMotionCategory->titleBar(), Qt::LeftButton);
    // The section opens by itself, and the Depth section, which only RoundTrip has, stays folded.
    EXPECT_FALSE(form->widget_structureElasticMotionCategory->isFolded());
    EXPECT_TRUE(form->widget_structureRoundTripDepthCategory->isFolded());
    // Origami has no Path section: its Path slot exists and does nothing harmful.
    EXPECT_TRUE(QMetaObject::invokeMethod(page.get(), "onwidget_structureOrigamiPathCategoryValueChanged",
                                          Q_ARG(bool, true)));
    // The slot still records the state of its kind, even though its own page has no section to
    // open.
    EXPECT_TRUE(page->isSectionKindUnfolded(4));
}

TEST_F(TransformationPageTest, TheMetaObjectHoldsTheDeclaredSlots)
{
    const QMetaObject* meta = page->metaObject();
    int slotCount = 0;
    // Starting at methodOffset() leaves out the methods inherited from QWidget and QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        slotCount += meta->method(i).methodType() == QMetaMethod::Slot ? 1 : 0;
    // An exact count: whoever declares or removes a slot on the page has to change this number
    // too.
    EXPECT_EQ(slotCount, 78);
    // These names are looked up as text, so renaming a slot or changing its argument type breaks
    // the lookup at run time and not when compiling.
    for (const char* name : {"onRotationApplyXToggled(bool)", "onRotationApplyYToggled(bool)",
                             "onRotationApplyZToggled(bool)", "onwidget_structureRoundTripDepthCategoryValueChanged(bool)",
                             "onStructureRadialGlowColorTempoChanged(float)", "onStructureModeChanged()"})
        EXPECT_GE(meta->indexOfSlot(name), 0) << name;
    // The unconnected axis slots still write when invoked by name.
    showPage();
    // Called through the meta object with no connection involved. The page is shown and has a
    // group, so the write goes through.
    QMetaObject::invokeMethod(page.get(), "onRotationApplyZToggled", Q_ARG(bool, true));
    EXPECT_TRUE(effects().rotation().applyOnZ);
}

TEST_F(TransformationPageTest, TheFiftyEditorsCarryTheirLearnNamesInOrder)
{
    const QString b = QStringLiteral("SelectedSeq / SelectedGroup / Transformation / ");
    const QString s = b + QStringLiteral("Structure / ");
    // The two bare names at the end belong to editors that add their own words for each control,
    // such as Direction / Left or Origin / Center.
    QStringList golden = {b + "Rotation / Path", b + "Rotation / Speed", b + "Rotation / PhaseOffset",
                          b + "Rotation", b + "Rotation"};
    // An empty suffix stands for an editor that carries the effect's name alone.
    auto effect = [&](const QString& word, const QStringList& suffixes) {
        for (const QString& suffix : suffixes)
            golden << (suffix.isEmpty() ? s + word : s + word + " / " + suffix);
    };
    // The order of the suffixes is part of what is checked, and it differs: Radial Glow has
    // Thickness second, Strokes has it fourth.
    effect("Radial Glow", {"Color", "Thickness", "Instances", "InnerOffset", "Speed", "PhaseOffset", ""});
    effect("WireFrame", {"Color", "Thickness", "Instances", "InnerOffset", "Speed", "PhaseOffset", ""});
    effect("RoundTrip",
           {"Color", "Depth", "Instances", "InnerOffset", "Speed", "PhaseOffset", "Thickness", "", ""});
    effect("Strokes", {"Color", "Speed", "PhaseOffset", "Thickness", "Instances", "InnerOffset", ""});
    effect("Origami", {"Color", "Speed", "PhaseOffset", "Thickness", "Instances", "InnerOffset"});
    effect("Elastic",
           {"Color", "Speed", "PhaseOffset", "Thickness", "Instances", "InnerOffset", "", "Motion", "Link"});
    // 5 for the rotation, then 7, 7, 9, 7, 6 and 9 for the effects. This guards the list itself
    // before it is compared.
    ASSERT_EQ(golden.size(), 50);
    EXPECT_EQ(page->editorNames(), golden);

    const auto& commands = LearnableBase::learnCommands();
    // Names of single controls, one level below the editors: a base or suffix that was joined
    // wrongly would be missing from the registered commands.
    for (const QString& name :
         {b + "Rotation / Direction / Left", b + "Rotation / Path / AxisY", b + "Rotation / Speed / Value",
          b + "Rotation / Origin / Center", s + "RoundTrip / Instances / Multiplier",
          s + "RoundTrip / Direction / Right", s + "Elastic / Link / Line", s + "Elastic / Motion / Swing"})
        EXPECT_TRUE(commands.contains(name)) << name.toStdString();
    // Origami has no direction editor, so no command under its name may end in a direction button.
    for (auto it = commands.begin(); it != commands.end(); ++it)
        EXPECT_FALSE(it.key().startsWith(s + "Origami") && it.key().endsWith("Direction / Left"))
            << it.key().toStdString();

    // An empty base.
    page->setLearnableNames(QString());
    // With no base the separator goes too: the name starts with Rotation and not with a slash.
    EXPECT_EQ(page->editorNames().first(), QStringLiteral("Rotation / Path"));
    EXPECT_EQ(page->editorNames().at(3), QStringLiteral("Rotation"));
    EXPECT_EQ(page->editorNames().at(5), QStringLiteral("Structure / Radial Glow / Color"));
}

// Before any group is read into it, each float editor of the structure
// pages starts where its parameter's row starts a new set: its value, LFO
// ends and range are the parameter's value, animation range and absolute
// range in steps of the editor's scale.
TEST_F(TransformationPageTest, EachStructureFloatEditorStartsAtItsParametersDefaultsAndRanges)
{
    ASSERT_FALSE(page->isVisible()) << "a hidden page reads no group";
    // Fresh sets, independent of the group, give the defaults that the untouched editors are
    // compared with.
    const StructRadialGlowEffectParameters radialGlow;
    const StructWireFrameEffectParameters wireFrame;
    const StructRoundTripEffectParameters roundTrip;
    const StructStrokesEffectParameters strokes;
    const StructOrigamiEffectParameters origami;
    const StructElasticEffectParameters elastic;
    const StructEffectParameters* sets[6] = {&radialGlow, &wireFrame, &roundTrip, &strokes, &origami, &elastic};
    struct Case
    {
        std::string what;
        OV_Widget_SlidersMode* editor;
        // A reference into the sets above, which live until the end of the test and so outlast the
        // list of cases.
        const AnimableEffectParameter& parameter;
        // The parameter's value of one editor step.
        float step;
    };
    std::vector<Case> cases;
    // Thickness and speed exist for all six effects; depth is added afterwards because only
    // RoundTrip has it.
    for (int i = RadialGlow; i <= Elastic; ++i) {
        cases.push_back({"thickness of " + std::to_string(i), editors(i).thickness, sets[i]->thickness, 0.01f});
        cases.push_back({"speed of " + std::to_string(i), editors(i).speed, sets[i]->speed, 0.02f});
    }
    cases.push_back({"round trip depth", editors(RoundTrip).depth, roundTrip.depth, 0.01f});
    constexpr float Tolerance = 1e-4f;
    for (const Case& c : cases) {
        ASSERT_NE(c.editor, nullptr) << c.what;
        const AnimableEffectParameter& p = c.parameter;
        // For Radial Glow's speed this is 25 * 0.02 = 0.5.
        EXPECT_NEAR(c.editor->value() * c.step, anyCast<float>(p.value()), Tolerance) << c.what << ": value";
        // The ends are two separate checks. For Radial Glow's thickness the editor's 2 and 8 stand
        // for 0.02 and 0.08.
        EXPECT_NEAR(c.editor->leftValue() * c.step, anyCast<float>(p.minValue()), Tolerance) << c.what << ": LFO minimum";
        EXPECT_NEAR(c.editor->rightValue() * c.step, anyCast<float>(p.maxValue()), Tolerance) << c.what << ": LFO maximum";
        // The slider's limits must equal the parameter's absolute range: a wider slider could
        // offer values the parameter does not allow, a narrower one could not reach them all.
        EXPECT_NEAR(c.editor->slider()->minimum() * c.step, anyCast<float>(p.absoluteMin()), Tolerance) << c.what;
        EXPECT_NEAR(c.editor->slider()->maximum() * c.step, anyCast<float>(p.absoluteMax()), Tolerance) << c.what;
    }
}

TEST_F(TransformationPageTest, ABuiltPageStartsOnRotationWithTheRadialGlowPage)
{
    auto* form = page->form();
    EXPECT_EQ(form->tabWidget_transformation->currentIndex(), 0);
    EXPECT_EQ(form->stackedWidget_structure->currentIndex(), 0);
    EXPECT_EQ(int(page->displayedEffect()), int(Effect::StructRadialGlow));
    EXPECT_FALSE(page->isVisible());
    // Ties the page number 4 to its widget, which the tests rely on when they use the constant
    // Origami.
    EXPECT_EQ(form->stackedWidget_structure->widget(4)->objectName(), QStringLiteral("origami"));
    EXPECT_EQ(form->layout_structureOrigami->count(), 4);
    EXPECT_EQ(form->layout_structureRoundTrip->itemAt(2)->widget()->objectName(),
              QStringLiteral("widget_structureRoundTripDepthCategory"));
    // Editors' defaults before any read.
    EXPECT_FLOAT_EQ(editors(RadialGlow).thickness->value(), 1.0f);
    EXPECT_FLOAT_EQ(editors(RadialGlow).thickness->leftValue(), 2.0f);
    EXPECT_FLOAT_EQ(editors(RadialGlow).thickness->rightValue(), 8.0f);
    // Twenty-five steps of 0.02.
    EXPECT_FLOAT_EQ(editors(RadialGlow).speed->value(), 25.0f) << "a new set's 0.5 Hz";
    EXPECT_EQ(editors(RadialGlow).instances->value(), 15);
    EXPECT_EQ(editors(RadialGlow).instances->multiplier(), 1);
    // The effects without a multiplier start at one instance, where Radial Glow starts at 15.
    for (int i : {Strokes, Origami, Elastic}) {
        EXPECT_FALSE(editors(i).instances->isMultiplierEnabled()) << i;
        EXPECT_EQ(editors(i).instances->value(), 1) << i;
    }
    // The argument is a category number and not a tab index: 6 opens the structure tab and 5 the
    // rotation tab, while 3 belongs to neither and leaves the current tab as it is.
    page->showCategoryTab(6);
    EXPECT_EQ(form->tabWidget_transformation->currentIndex(), 1);
    page->showCategoryTab(3);
    EXPECT_EQ(form->tabWidget_transformation->currentIndex(), 1);
    page->showCategoryTab(5);
    EXPECT_EQ(form->tabWidget_transformation->currentIndex(), 0);
    EXPECT_EQ(OV_EffectGroup_Transformation::structurePageIndex(Effect::StructElastic), 5);
}

// The page on a drawing render pipeline: two bars side by side along the
// x axis in the selected group, painted by its plain colour and turned by
// its rotation.
class TransformationPageRender : public PlayerScene
{
protected:
    // The bars reach from 0.4 to 1.2 on either side of the middle. Turned a quarter about its
    // centre, a bar covers only 0.72 to 0.88, so the two never overlap.
    static constexpr float kBarX = 0.8f, kHalfLength = 0.4f, kHalfWidth = 0.08f;
    // From a bar's centre along it: inside the bar as it lies. A look is
    // drawn inside its shape, so a bar turned a quarter (a few degrees
    // either way) keeps only the square where it crosses its place, and
    // leaves that point bare; a point near the centre stays inside that
    // square (and would not inside a bar turned out of the output's plane).
    static constexpr float kReach = 0.3f, kNear = 0.05f;

    void SetUp() override
    {
        startRendering();
        // An assertion that fails in a helper returns from the helper alone, so each such call is
        // followed by this check before its results are used.
        if (HasFatalFailure())
            return;
        MappingGeoObjectBlueprint bars[2];
        for (int i = 0; i < 2; ++i) {
            const float x = i == 0 ? -kBarX : kBarX;
            bars[i].type = MappingGeoObjectBlueprint::CurveFromVertices;
            // The corners go round the outline in order, so the closed curve is a rectangle and
            // does not cross itself.
            bars[i].pointsCoordinates = {{x - kHalfLength, kHalfWidth},
                                         {x + kHalfLength, kHalfWidth},
                                         {x + kHalfLength, -kHalfWidth},
                                         {x - kHalfLength, -kHalfWidth}};
        }
        const SharedMGOIDVec ids = addShapes({&bars[0], &bars[1]});
        // Both shapes are needed: the offset shows only as a difference between two members of one
        // group.
        ASSERT_TRUE(ids && ids->size() == 2);
        makeSequence();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 2; ++i) {
            shapes[i] = ids->at(std::size_t(i));
            addToGroup(shapes[i]);
            if (HasFatalFailure())
                return;
        }
        // The page works on the current group of the edited sequence, so both are set before it is
        // built.
        sequences->setEditedSequence(sceneId);
        sequence->setCurrentGroup(group->groupId);
        // Border off and the plain colour on, so the sampled points depend on the filled shape
        // alone. Rotation has to be on for its parameters to show in the frame.
        const std::pair<Effect, bool> looks[] = {
            {Effect::Border, false}, {Effect::PlainColorNormal, true}, {Effect::Rotation, true}};
        for (const auto& [effect, on] : looks) {
            // Each switch is waited for before the next one starts, and its callback writes to
            // this local.
            bool done = false;
            effects().toggleEffect(effect, on, [&](bool) { done = true; });
            ASSERT_TRUE(spinUntil([&] { return done; })) << int(effect);
        }
        showSequence();
        page = std::make_unique<OV_EffectGroup_Transformation>();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 30000));
        // The test sends keys and a slider drag, for which the window should be the active one.
        page->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return page->isActiveWindow(); }));
    }
    void TearDown() override
    {
        // The page goes before the rendering it works with is stopped.
        page.reset();
        stopRendering();
    }
    GroupEffectsBackend& effects() const { return *group->groupEffectsBackend(); }

    // Whether the plain colour paints the output at map point (x, y): y up,
    // one unit is half the output's height.
    static bool painted(const QImage& image, float x, float y)
    {
        // Both axes are scaled by half the height, which keeps the map's units square on a wide
        // image. The y term is subtracted because image rows count downwards. The point x = 0.8,
        // for example, lies 0.4 heights to the right of the middle.
        const QColor c = image.pixelColor(kWidth / 2 + int(x * kHeight / 2), kHeight / 2 - int(y * kHeight / 2));
        return c.blue() > 150;
    }
    // Whether a frame shows bar i as it lies (turned false) or turned a
    // quarter, for every bar; what the last frame read showed, in seen.
    bool shows(const std::array<bool, 2>& turned, std::string& seen)
    {
        // Asks for frame after frame until one matches or the wait runs out, since the output
        // follows a change of parameters with some delay.
        return spinUntil(
            [&] {
                const QImage image = output();
                if (image.isNull())
                    return false;
                bool all = true;
                // Emptied for each frame, so a failure message describes the last frame and not
                // all of them.
                seen.clear();
                for (int i = 0; i < 2; ++i) {
                    const float x = i == 0 ? -kBarX : kBarX;
                    const bool near = painted(image, x + kNear, 0.0f);
                    const bool along = painted(image, x + kReach, 0.0f);
                    seen += "bar " + std::to_string(i) + ": near the centre " + std::to_string(near) + ", along " +
                            std::to_string(along) + "; ";
                    // The near point must be painted in either position, which tells a turned bar
                    // from one that is missing. For bar 1 the points are x = 0.85 and x = 1.1;
                    // turned, the second one is bare.
                    all = all && near && along != turned[std::size_t(i)];
                }
                return all;
            });
    }
    // In the order of the bars: 0 is the left one, 1 the right one.
    MappingGeoObjectID shapes[2];
    std::unique_ptr<OV_EffectGroup_Transformation> page;
};

TEST_F(TransformationPageRender, APhaseOffsetDraggedOnTheSliderTurnsTheShapesByTheirSpreadInTheFrame)
{
    const auto& editors = page->rotationEditors();
    page->form()->tabWidget_transformation->setCurrentIndex(0);
    // Turning in the plane of the output, about each bar's own centre,
    // standing still.
    if (editors.axes->isXChecked())
        QTest::mouseClick(editors.axes->button(0), Qt::LeftButton);
    // A click flips an axis, so it is clicked only if it is not yet as wanted.
    if (!editors.axes->isZChecked())
        QTest::mouseClick(editors.axes->button(2), Qt::LeftButton);
    QTest::mouseClick(editors.center->defaultButton(), Qt::LeftButton);
    // At speed 0 the angle comes from the phase offset alone; otherwise the bars would pass
    // through the expected position and leave it again.
    QTest::keyClick(editors.speed->slider(), Qt::Key_Home);
    const RotationEffectParameters& rotation = effects().rotation();
    ASSERT_TRUE(spinUntil([&] { return rotation.frequency == 0.0f; })) << rotation.frequency;
    ASSERT_TRUE(rotation.applyOnZ && !rotation.applyOnX && !rotation.applyOnY && !rotation.usesCustomCenter);
    std::string seen;
    // A starting picture with both bars flat, without which the turned one later would prove
    // nothing.
    ASSERT_TRUE(shows({false, false}, seen)) << seen;

    // The offset spreads from the group's last shape, which keeps its
    // place, to the shape before it, turned by the offset: a quarter turn.
    const bool firstIsLast = effects().groupObjects().back()->shapeID() == shapes[0];
    const std::size_t before = undo->doneCount();
    QSlider* slider = editors.phaseOffset->slider();
    ASSERT_EQ(slider->value(), 0);
    // The press has to land on the handle itself, so its place is worked out for the current value
    // 0.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 0));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 12));
    // The way by 12 makes it a drag of several moves. It ends at 25, which is 0.25 of a turn or 90
    // degrees.
    OV2::test::dragMove(slider, sliderHandleAt(slider, 25));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 25));
    // Two steps either way are allowed, as pixels do not hit a step exactly. That is about 7
    // degrees, which still leaves the far point bare.
    ASSERT_TRUE(spinUntil([&] { return std::fabs(rotation.phaseOffset - 0.25f) <= 0.02f; })) << rotation.phaseOffset;
    EXPECT_TRUE(shows({!firstIsLast, firstIsLast}, seen)) << seen;
    // All the moves of the drag together make one undo step, made by the time the button is
    // released or soon after.
    ASSERT_TRUE(spinUntil([&] { return undo->doneCount() == before + 1; })) << undo->doneCount() - before;

    // Undone, both lie along x again, and the page shows the offset it had.
    undo->undoLastDoneAction();
    EXPECT_TRUE(shows({false, false}, seen)) << seen;
    // The handle is back at 0 as well, so the page has read the restored offset.
    EXPECT_TRUE(spinUntil([&] { return slider->value() == 0; })) << slider->value();
}

// Built, the page answers to the names its rows and its editors' kinds
// give, and to no other: those of controls it makes late included.
TEST_F(TransformationPageTest, ItsControlsAnswerToTheNamesItsRowsGive)
{
    // The page made by SetUp has registered its names already. It is dropped first, so only the
    // new page's controls are alive while names are recorded.
    page.reset();
    // The recorder must exist before the page is built, or it would miss what the constructor
    // registers.
    RecordedOscCommands recorded;
    page = std::make_unique<OV_EffectGroup_Transformation>();
    const QString base = QStringLiteral("SelectedSeq / SelectedGroup / Transformation");
    // The expected names come from the static commandNames() for the same base and not from the
    // built page, so the two sources check each other.
    expectRegisteredAsNamed(recorded, OV_EffectGroup_Transformation::commandNames(base), base);
}

} // namespace
