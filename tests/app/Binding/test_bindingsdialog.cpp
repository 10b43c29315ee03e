// The bindings dialog's protocol pages with the binding controller, a real
// GL manager and the protocol managers: bindings made, learned again,
// renamed, deleted and restored show as rows on the page of their protocol;
// and the menu's items and the window's tabs come from the protocol list.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Binding/connectionsmanager.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/artnetsettingsdialog.h"
#include "app/midisettingsdialog.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/oscsettingsdialog.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/learnmodeswitch.h"

#include "support_bindingfixture.h"
#include "support/padprotocol.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTest>

#include <optional>

using namespace OV2;

// The pad's page row: its entries in the menu and the window.
template<>
struct OV2::BindingPageRow<binding::Pad>
{
    // The texts and object names an entry for binding::Pad carries once a protocol list containing
    // it is expanded by bindingPageEntries. The last test reads menuText, tabText and pageName
    // back from it. The dialog under test is built from the program's list, so no Pad tab shows up
    // in the other tests.
    static constexpr BindingPageNames names = {"Pad", "Edit Pad Assignments", "actionEditPadAssignments", "Pads",
                                               "pb_pad", 0, "widget_pad"};
};

namespace dialogtest {

// An owner of one float action on 0..100, named "<name> / Value"; with
// onFirstNeed the action is made when first asked for.
struct Fader
{
    // Both ways use the same maker. setActions gets the result of calling it, so makes is 1 when
    // the constructor ends. setActionsMaker gets the maker itself and the list of local ids {1},
    // so makes stays 0 until something needs the action.
    explicit Fader(QString prefix, bool onFirstNeed = false) : name(std::move(prefix))
    {
        // The maker and the name callback inside it keep the address of this Fader, so a Fader
        // must not be moved or copied once built. The tests hold each one through a unique_ptr for
        // that reason.
        auto make = [this] {
            ++makes;
            AssignableInterfaceBase::Actions actions;
            // The map key 1 is the action's id within its owner, and id() turns it into the one
            // the controller uses. The setter does nothing, because these tests look at bindings
            // and rows and not at the values an input sends.
            actions[1] = std::make_unique<FloatAssignableAction>(
                [](SceneID, int, float) {}, [this] { return name + QStringLiteral(" / Value"); },
                std::make_unique<RangedSettings>(0.0f, 100.0f, 0), FloatAssignableAction::Registration());
            return actions;
        };
        interface = std::make_unique<AssignableInterfaceBase>();
        if (onFirstNeed)
            interface->setActionsMaker({1}, make);
        else
            interface->setActions(make());
    }
    // Asking for the id does not make an action that waits for its first need: the test with the
    // unused fader gets an id other than 0 while makes is still 0.
    int id() const { return interface->globalIdOf(1); }
    // Built the same way as the action's own name, so it equals the command of the action's rows
    // and of a saved binding meant for it. It does not follow a nameChanged signal emitted by
    // hand.
    QString command() const { return name + QStringLiteral(" / Value"); }

    QString name;
    int makes = 0;
    // Declared after name so that it is destroyed before it: the name callback of an action can
    // still read name while the interface is going down.
    std::unique_ptr<AssignableInterfaceBase> interface;
};

// Every test runs once for each value of the bool parameter. A binding may be in place only some
// time after the call that asked for it, so the tests wait for such results with spinUntil, and
// check directly only what has to be true when the call returns.
class BindingsDialogTest : public test::ControllerInputsFixture
{
protected:
    // The base fixture comes first. The notifier is set and the registry emptied before the dialog
    // is built, so the dialog starts with a counter in place and with no pending binding left by
    // an earlier test.
    void SetUp() override
    {
        ControllerInputsFixture::SetUp();
        BindingsDialog::setModifiedNotifier([this] { ++rowsModified; });
        projectLoadingRegistry().clear();
        dialog = std::make_unique<BindingsDialog>();
    }
    // The order matters. Learning stops first, then the faders go while the dialog is still there
    // to drop their rows. An empty job and one spin come before the dialog is deleted. The
    // notifier captures this fixture, so it must be replaced before the fixture ends.
    void TearDown() override
    {
        test::stopAllLearning();
        faders.clear();
        manager->post([] {}, true);
        test::spinUntil([] { return true; });
        dialog.reset();
        projectLoadingRegistry().clear();
        BindingsDialog::setModifiedNotifier({});
        ControllerInputsFixture::TearDown();
    }
    static BindingController& controller() { return BindingController::instance(); }
    // The vector owns the faders through pointers, so a returned reference stays valid while more
    // are added. It ends with faders.clear(), after which no test may use it.
    Fader& fader(const QString& name)
    {
        faders.push_back(std::make_unique<Fader>(name));
        return *faders.back();
    }
    // Starts a learn call and waits for its answer. The optional keeps "no answer yet" apart from
    // "answered with false": a refusal ends the wait as well and is returned as false, while a
    // wait that runs out also fails the test here.
    bool bound(const std::function<void(BindingController::Done)>& start)
    {
        std::optional<bool> result;
        start([&result](bool ok) { result = ok; });
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    // The rows of a page, as command and protocol data.
    static std::vector<std::pair<QString, QString>> rowsOf(const BindingPageBase& page)
    {
        // The pairs keep the order of rowWidgets(), so comparing with a Rows value checks the
        // number, the order and both texts of the rows in one step.
        std::vector<std::pair<QString, QString>> rows;
        for (BindingWidget* row : page.rowWidgets())
            rows.emplace_back(row->command(), row->dataText());
        return rows;
    }
    using Rows = std::vector<std::pair<QString, QString>>;

    // Counts the calls of the modified notifier. Learning through the controller does not raise
    // it: the first test learns three times, then resets one row and expects exactly 1.
    int rowsModified = 0;
    std::unique_ptr<BindingsDialog> dialog;
    std::vector<std::unique_ptr<Fader>> faders;
};

TEST_P(BindingsDialogTest, RowsFollowLearningAndDeleteAssignmentTouchesOneProtocol)
{
    Fader& f = fader(QStringLiteral("Master"));
    ASSERT_TRUE(bound([&](auto done) { controller().learnKey(binding::Key(Qt::Key_A), f.id(), done); }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().rowCount() == 1; }));
    EXPECT_EQ(rowsOf(dialog->keyboardInterface()), (Rows{{f.command(), QStringLiteral("A")}}));

    // Learned again: the same row shows the new key.
    ASSERT_TRUE(bound([&](auto done) { controller().learnKey(binding::Key(Qt::Key_B), f.id(), done); }));
    // The wait is for the row's content, not for the count. The page already had one row before
    // the second learn, so waiting for a count of 1 would end at once, possibly with the old "A"
    // still showing.
    ASSERT_TRUE(test::spinUntil([&] { return rowsOf(dialog->keyboardInterface()) == Rows{{f.command(), "B"}}; }))
        << rowsOf(dialog->keyboardInterface()).size();

    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/m/v")), f.id(), done); }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->oscInterface().rowCount() == 1; }));

    // "Delete assignment" on the OSC row: that binding and row go, the
    // keyboard's stay, the project is modified.
    dialog->oscInterface().rowWidgets().front()->askReset();
    // The row and the modified count are checked straight after askReset(), since both have to
    // change within that call. The controller's side may come later and is waited for below.
    EXPECT_EQ(dialog->oscInterface().rowCount(), 0u);
    EXPECT_EQ(rowsModified, 1);
    ASSERT_TRUE(test::spinUntil([&] { return !controller().getBinding(f.id()).osc.has_value(); }));
    const Binding left = controller().getBinding(f.id());
    ASSERT_TRUE(left.key.has_value());
    EXPECT_EQ(left.key->key, int(Qt::Key_B));
    EXPECT_EQ(rowsOf(dialog->keyboardInterface()), (Rows{{f.command(), QStringLiteral("B")}}));

    // Renaming the owner renames its row.
    emit f.interface->action(1)->nameChanged(QStringLiteral("Renamed / Value"));
    // Only the signal is emitted and the fader's own name is still "Master", so the new text can
    // reach the row only through the signal's argument.
    EXPECT_EQ(rowsOf(dialog->keyboardInterface()), (Rows{{QStringLiteral("Renamed / Value"), QStringLiteral("B")}}));

    // The owner goes: its rows go.
    faders.clear();
    // No wait here: destroying the owner must take its rows away in the same call. The reference f
    // is dead from the clear() on, so only the dialog is asked.
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 0u);
}

TEST_P(BindingsDialogTest, ARowsDarkMenuHighlightsTheRowWhileOpenAndDeletesItsAssignment)
{
    Fader& f = fader(QStringLiteral("Master"));
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/m/v")), f.id(), done); }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->oscInterface().rowCount() == 1; }));
    dialog->show();
    dialog->showPage(LearnProtocol::OSC);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    // Deleting the assignment at the end of the test removes this row, and a QPointer turns null
    // when its widget is destroyed instead of dangling.
    QPointer<BindingWidget> row = dialog->oscInterface().rowWidgets().front();
    ASSERT_TRUE(test::spinUntil([&] { return row->isVisible(); }));
    // Each range box has its name beside it.
    for (const char* name : {"label_min", "label_max"}) {
        auto* label = row->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->isVisible()) << name;
    }
    // Samples one pixel next to the row's corner, away from its labels and boxes, so the value is
    // the shade of the background: 0 is black and 255 is white.
    const auto rowShade = [&] { return qGray(row->grab().toImage().pixel(1, 1)); };
    const int resting = rowShade();
    EXPECT_LT(resting, 0x50);

    // A right click on the row, through the window as the pointer gives it.
    const auto rightClick = [&] {
        // The click goes to the native window at a point mapped from the row, 12 pixels from its
        // left edge and at half its height. Qt then has to find the widget under the point, so a
        // child covering the row or swallowing the click would be noticed.
        QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          row->mapTo(dialog.get(), QPoint(12, row->height() / 2)));
        return test::spinUntil([&] { return row->menu()->isVisible(); });
    };
    ASSERT_TRUE(rightClick());
    EXPECT_TRUE(row->isHighlighted());
    // The highlight has to be clearly visible and not just different: with a resting shade of 40
    // the highlighted row must be above 88, as 0x30 is 48.
    EXPECT_GT(rowShade(), resting + 0x30);
    QMenu* menu = row->menu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Delete assignment"));
    // The menu is dark like the canvas's, not the platform's light one.
    EXPECT_LT(qGray(menu->grab().toImage().pixel(menu->width() - 3, menu->height() / 2)), 0x50);

    // Closed without choosing: the row is as before and stays.
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(test::spinUntil([&] { return !menu->isVisible(); }));
    EXPECT_FALSE(row->isHighlighted());
    EXPECT_EQ(rowShade(), resting);
    EXPECT_EQ(dialog->oscInterface().rowCount(), 1u);

    // "Delete assignment" chosen: the binding and its row go.
    ASSERT_TRUE(rightClick());
    // The item has no widget of its own, so the click is aimed at the centre of its rectangle
    // within the menu. The pointer is the one from the first opening, which relies on the row
    // using the same menu again.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions().front()).center());
    ASSERT_TRUE(test::spinUntil([&] { return !controller().getBinding(f.id()).osc.has_value(); }));
    EXPECT_TRUE(test::spinUntil([&] { return dialog->oscInterface().rowCount() == 0; }));
    // Exactly one: the menu closed with Escape before must not have marked the project as
    // modified.
    EXPECT_EQ(rowsModified, 1);
}

TEST_P(BindingsDialogTest, NewRowsGoAboveTheFillerAndEditsRetuneTheInput)
{
    // More rows than the page has room for under the device settings: the
    // newest one is scrolled into view.
    constexpr int kRows = 16;
    // The size is fixed before the window is shown, so that sixteen rows are sure not to fit and
    // the page has something to scroll.
    dialog->resize(500, 570);
    dialog->showPage(LearnProtocol::Midi);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    // Holds all sixteen faders, in the order their rows are made, so four[i] belongs to row i.
    std::vector<Fader*> four;
    for (int i = 0; i < kRows; ++i) {
        four.push_back(&fader(QStringLiteral("Pad %1").arg(i)));
        MidiMessageInfo info;
        info.channel = 1;
        // Each fader gets its own control number, so a row can be told by its text: the row at
        // index 3 has control 10 + 3 and shows "1/13", the channel before the control.
        info.control = 10 + i;
        binding::MIDI record(info);
        ASSERT_TRUE(bound([&](auto done) { controller().learnMidi(record, four.back()->id(), done); }));
    }
    MidiInterface& page = dialog->midiInterface();
    ASSERT_TRUE(test::spinUntil([&] { return page.rowCount() == std::size_t(kRows); }));
    QVBoxLayout* layout = page.rowsLayout();
    // Sixteen rows and the filler make 17 items: the filler sits at index 16 and the newest row at
    // index 15. A row added after the filler would break both checks below.
    ASSERT_EQ(layout->count(), kRows + 1);
    EXPECT_NE(layout->itemAt(kRows)->spacerItem(), nullptr) << "the filler stays last";
    EXPECT_EQ(static_cast<BindingWidget*>(layout->itemAt(kRows - 1)->widget())->command(), four.back()->command());
    EXPECT_EQ(page.rowWidgets()[3]->dataText(), QStringLiteral("1/13"));
    QScrollBar* bar = page.scrollBar();
    // maximum() > 0 has to be part of the condition: before the page is laid out the bar may stand
    // at 0 of 0, where value and maximum are equal without any scrolling.
    ASSERT_TRUE(test::spinUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();

    // The row's range, edited in the control's units, reaches the input.
    auto* row = static_cast<MidiBindingWidget*>(page.row(four[0]->id()));
    ASSERT_NE(row, nullptr);
    // The boxes show the action's own units, 0 to 100, while the binding stores a share of that
    // range: 20 becomes 0.2 and 60 becomes 0.6. The two edits may arrive one after the other, so
    // the wait asks for both at once, with a small tolerance for the float conversion.
    row->findChild<QDoubleSpinBox*>(QStringLiteral("minimum"))->setValue(20.0);
    row->findChild<QDoubleSpinBox*>(QStringLiteral("maximum"))->setValue(60.0);
    ASSERT_TRUE(test::spinUntil([&] {
        const Binding b = controller().getBinding(four[0]->id());
        return b.midi && std::abs(b.midi->min - 0.2f) < 1e-4f && std::abs(b.midi->max - 0.6f) < 1e-4f;
    }));
}

TEST_P(BindingsDialogTest, PendingRowsGoWithTheirProtocolPartOnly)
{
    Binding saved;
    saved.command = QStringLiteral("Later / Value");
    MidiMessageInfo info;
    info.channel = 2;
    info.control = 7;
    saved.midi = binding::MIDI(info);
    // Two separate steps: the registry keeps the binding until an action with its command turns
    // up, and the dialog shows it meanwhile. The row appears on the MIDI page because the binding
    // has only a MIDI part.
    projectLoadingRegistry().addBindings({saved});
    dialog->addMissingBindingRows(saved);
    ASSERT_EQ(dialog->midiInterface().rowCount(), 1u);
    BindingWidget* row = dialog->midiInterface().rowWidgets().front();
    EXPECT_TRUE(row->isPending());
    // Drawn in red, until it is no longer pending.
    auto* label = row->findChild<QLabel*>(QStringLiteral("command"));
    ASSERT_NE(label, nullptr);
    // The widget has not been shown yet, and a style sheet's colours reach the palette only when
    // the widget is polished. Without this the colour read next could still be the default one.
    label->ensurePolished();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xe0, 0x40, 0x40));
    row->setPending(false);
    EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(0xe0, 0x40, 0x40));
    row->setPending(true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xe0, 0x40, 0x40));

    // The keyboard page has nothing of it: the stored binding stays.
    dialog->keyboardInterface().removeMissingRowsOfCommand(saved.command);
    EXPECT_TRUE(projectLoadingRegistry().pendingBindingFor(saved.command).has_value());
    EXPECT_EQ(dialog->midiInterface().rowCount(), 1u);
    // The MIDI page's: its row goes, and the entry with its last part.
    dialog->midiInterface().removeMissingRowsOfCommand(saved.command);
    EXPECT_EQ(dialog->midiInterface().rowCount(), 0u);
    // The MIDI part was the only one, so an entry left without parts must be gone altogether and
    // not stay behind empty.
    EXPECT_FALSE(projectLoadingRegistry().pendingBindingFor(saved.command).has_value());

    // With a key part too, the MIDI page leaves the key part pending.
    saved.key = binding::Key(Qt::Key_K);
    projectLoadingRegistry().addBindings({saved});
    dialog->addMissingBindingRows(saved);
    dialog->midiInterface().removeMissingRowsOfCommand(saved.command);
    const std::optional<Binding> rest = projectLoadingRegistry().pendingBindingFor(saved.command);
    ASSERT_TRUE(rest.has_value());
    EXPECT_TRUE(rest->key.has_value());
    EXPECT_FALSE(rest->midi.has_value());
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 1u);
}

TEST_P(BindingsDialogTest, AnActionMadeLaterTakesItsPendingBindingAndItsRealRows)
{
    Binding saved;
    saved.command = QStringLiteral("Group 3 / Value");
    saved.key = binding::Key(Qt::Key_G);
    // A minimum other than the default shows that the whole saved record is handed to the action,
    // with its range, and not just the key.
    saved.key->min = 0.25f;
    MidiMessageInfo info;
    info.channel = 1;
    info.control = 20;
    saved.midi = binding::MIDI(info);
    projectLoadingRegistry().addBindings({saved});
    dialog->addMissingBindingRows(saved);
    ASSERT_EQ(dialog->keyboardInterface().rowCount(), 1u);

    // The match is by text: this fader's action is named "Group 3 / Value", the same as the saved
    // command. The registry's entry must be gone when the constructor returns, while the
    // controller's binding is waited for.
    Fader& f = fader(QStringLiteral("Group 3"));
    EXPECT_FALSE(projectLoadingRegistry().pendingBindingFor(saved.command).has_value());
    ASSERT_TRUE(test::spinUntil([&] {
        const Binding b = controller().getBinding(f.id());
        return b.key && b.midi;
    }));
    EXPECT_FLOAT_EQ(controller().getBinding(f.id()).key->min, 0.25f);
    ASSERT_TRUE(test::spinUntil([&] {
        return dialog->keyboardInterface().rowCount() == 1 && dialog->midiInterface().rowCount() == 1;
    }));
    // The pages held one row each before the fader existed, so the count alone proves nothing.
    // isPending() tells the action's real row from the pending one it replaces.
    EXPECT_FALSE(dialog->keyboardInterface().rowWidgets().front()->isPending());
    EXPECT_FALSE(dialog->midiInterface().rowWidgets().front()->isPending());
}

// Actions made on first need: a pending binding makes and binds them as
// it binds one made at once, its rows go with them, and an action nobody
// asks for is never made.
TEST_P(BindingsDialogTest, ActionsMadeOnFirstNeedTakeTheirPendingBindingAndGoWithTheirRows)
{
    Binding saved;
    saved.command = QStringLiteral("Later / Value");
    saved.key = binding::Key(Qt::Key_L);
    projectLoadingRegistry().addBindings({saved});
    // Made on first need, yet makes is 1 as soon as the constructor returns, because the pending
    // binding with this command is itself the first need.
    auto later = std::make_unique<Fader>(QStringLiteral("Later"), true);
    EXPECT_EQ(later->makes, 1);
    EXPECT_FALSE(projectLoadingRegistry().pendingBindingFor(saved.command).has_value());
    ASSERT_TRUE(test::spinUntil([&] { return controller().getBinding(later->id()).key.has_value(); }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().rowCount() == 1; }));
    EXPECT_EQ(rowsOf(dialog->keyboardInterface()).front().first, saved.command);

    auto unused = std::make_unique<Fader>(QStringLiteral("Unused"), true);
    EXPECT_NE(unused->id(), 0);
    // The controller knows the id of an action that has not been made, and neither this question
    // nor the one for the id makes it. Destroying such an owner must work without its action ever
    // existing.
    EXPECT_TRUE(controller().hasAction(unused->id()));
    EXPECT_EQ(unused->makes, 0);
    unused.reset();
    later.reset();
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 0u);
}

TEST_P(BindingsDialogTest, DeleteDuringLearningRemovesTheFirstProtocolOnOnly)
{
    Fader& f = fader(QStringLiteral("Both"));
    ASSERT_TRUE(bound([&](auto done) { controller().learnKey(binding::Key(Qt::Key_Q), f.id(), done); }));
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/both")), f.id(), done); }));
    ASSERT_TRUE(test::spinUntil([&] {
        return dialog->keyboardInterface().rowCount() == 1 && dialog->oscInterface().rowCount() == 1;
    }));
    // OSC is switched on before the keyboard, yet the key binding is the one that must go. Which
    // protocol counts as first therefore does not depend on the order of switching.
    LearnModeSwitch::osc().setLearningActive(true);
    LearnModeSwitch::keyboard().setLearningActive(true);
    // The switches were set directly and not through the dialog, so the controller has to be told
    // to read them again before an action can take the learning focus.
    controller().updateLearningState();
    controller().focusLearning(f.id());
    // Backspace or Delete while learning, as the keyboard manager reports it.
    controller().connectProtocolManagers();
    // The signal is emitted by hand in place of a real key press. It reaches the controller only
    // through the connections made by the line above.
    emit KeyboardManager::instance().deletePressed();
    ASSERT_TRUE(test::spinUntil([&] { return !controller().getBinding(f.id()).key.has_value(); }));
    EXPECT_TRUE(controller().getBinding(f.id()).osc.has_value());
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 0u);
    EXPECT_EQ(dialog->oscInterface().rowCount(), 1u);
    EXPECT_TRUE(controller().hasActiveLearningAction()) << "the action stays active";
}

TEST_P(BindingsDialogTest, EditingAssignmentsSwitchesOneProtocolAtATime)
{
    QMenu menu;
    addEditAssignmentsActions(&menu, dialog.get());
    QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 5);
    // "Controls Settings..." shows the window without a modal loop.
    EXPECT_EQ(items.takeFirst()->text(), QStringLiteral("Controls Settings..."));
    EXPECT_EQ(items[0]->text(), QStringLiteral("Edit Keyboard Assignments"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Edit MIDI Assignments"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Edit OSC Assignments"));
    EXPECT_EQ(items[3]->text(), QStringLiteral("Edit DMX Assignments"));

    items[1]->trigger();
    EXPECT_TRUE(LearnModeSwitch::midi().isLearningActive());
    EXPECT_TRUE(controller().learningActive());
    EXPECT_TRUE(dialog->midiInterface().learnButton()->isChecked());
    // Switching OSC on must end MIDI's learn mode without a second click on the MIDI item, and
    // both items' check marks have to follow.
    items[2]->trigger();
    EXPECT_FALSE(LearnModeSwitch::midi().isLearningActive());
    EXPECT_TRUE(LearnModeSwitch::osc().isLearningActive());
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_TRUE(items[2]->isChecked());
    // The overlay takes its colour from the protocol being edited, here OSC. rgb() leaves the
    // alpha out, so the overlay may be translucent without failing this.
    EXPECT_EQ(controller().overlayColor().rgb(), QColor(30, 215, 96).rgb());
    // The page's learn button switches it off again.
    dialog->oscInterface().learnButton()->click();
    EXPECT_FALSE(LearnModeSwitch::osc().isLearningActive());
    EXPECT_FALSE(items[2]->isChecked());
    EXPECT_FALSE(controller().learningActive());
}

TEST_P(BindingsDialogTest, TheTabButtonsShowTheirPagesFromTheKeyboardOne)
{
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Controls"));
    EXPECT_EQ(dialog->shownProtocol(), LearnProtocol::Keyboard);
    EXPECT_TRUE(dialog->tabButton(LearnProtocol::Keyboard)->isChecked());
    const LearnProtocol all[] = {LearnProtocol::Keyboard, LearnProtocol::Midi, LearnProtocol::OSC,
                                 LearnProtocol::Artnet};
    const char* texts[] = {"Keyboard", "MIDI", "OSC", "DMX / Art-Net"};
    dialog->show();
    for (int i = 0; i < 4; ++i) {
        QPushButton* tab = dialog->tabButton(all[i]);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->text(), QLatin1String(texts[i]));
        QTest::mouseClick(tab, Qt::LeftButton);
        EXPECT_EQ(dialog->shownProtocol(), all[i]);
        // Clicking the checked one keeps it.
        QTest::mouseClick(tab, Qt::LeftButton);
        EXPECT_TRUE(tab->isChecked());
        for (LearnProtocol other : all)
            EXPECT_EQ(dialog->tabButton(other)->isChecked(), other == all[i]);
    }
    // A learn mode switched on shows its page; the page whose mode another
    // one ended says so.
    QSignalSpy keys(&dialog->keyboardInterface(), &KeyboardInterface::learningModeToggled);
    QSignalSpy midi(&dialog->midiInterface(), &MidiInterface::learningModeToggled);
    dialog->editAssignments(LearnProtocol::Keyboard, true);
    dialog->editAssignments(LearnProtocol::Midi, true);
    EXPECT_EQ(dialog->shownProtocol(), LearnProtocol::Midi);
    // The keyboard page reports true when its mode starts and false when MIDI takes over, which
    // makes two signals. MIDI has only started, which makes one.
    ASSERT_EQ(keys.count(), 2);
    EXPECT_TRUE(keys.at(0).at(0).toBool());
    EXPECT_FALSE(keys.at(1).at(0).toBool());
    ASSERT_EQ(midi.count(), 1);
    EXPECT_TRUE(midi.at(0).at(0).toBool());

    // Each page answers to its protocol's class name, and only to it.
    const char* names[] = {"KeyboardBindingInterface", "MidiBindingInterface", "OSCBindingInterface",
                           "ArtnetBindingInterface"};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(dialog->pageOf(all[i]).widget().qt_metacast(names[j]) != nullptr, i == j) << names[j];
}

TEST_P(BindingsDialogTest, TheDevicePagesShowTheirSettingsWhichEscapeDoesNotClose)
{
    EXPECT_EQ(dialog->keyboardInterface().settingsPanel(), nullptr);
    QWidget* panels[] = {&dialog->midiSettings(), dialog->oscInterface().settingsPanel(),
                         dialog->artnetInterface().settingsPanel()};
    BindingPageBase* pages[] = {&dialog->midiInterface(), &dialog->oscInterface(), &dialog->artnetInterface()};
    dialog->show();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(panels[i], nullptr);
        // The MIDI panel was taken from the dialog and the other two from their pages. This shows
        // that the MIDI page hands out the same widget. The two arrays must keep the same order.
        EXPECT_EQ(pages[i]->settingsPanel(), panels[i]);
        EXPECT_FALSE(panels[i]->isWindow());
        dialog->showPage(pages[i]->protocol());
        ASSERT_TRUE(test::spinUntil([&] { return panels[i]->isVisible(); }));
        // Nothing on the page closes the panel alone.
        for (QPushButton* button : panels[i]->findChildren<QPushButton*>())
            EXPECT_FALSE(button->isVisible() && (button->text() == "Close" || button->text() == "OK"
                                                 || button->text() == "Cancel"))
                << button->text().toStdString();
    }
    // Escape in a panel's field closes the whole window, the panel stays.
    QWidget* port = dialog->oscInterface().inputPortBox();
    dialog->showPage(LearnProtocol::OSC);
    QTest::keyClick(port, Qt::Key_Escape);
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->isVisible(); }));
    // isHidden() and not isVisible(): with the window closed every child is invisible, but
    // isHidden() is true only for a widget that was itself hidden. A panel hidden that way would
    // still be missing when the window opens again, which the last check covers.
    EXPECT_FALSE(dialog->oscInterface().settingsPanel()->isHidden());
    dialog->show();
    EXPECT_TRUE(test::spinUntil([&] { return port->isVisible(); }));
}

TEST_P(BindingsDialogTest, EscapeAnywhereEndsTheLearnModeAndGoesNoFurtherElseItClosesTheWindow)
{
    // A window of the program's that counts the Escapes it gets.
    struct Window : QWidget
    {
        int escapes = 0;
        // Counts only the Escapes delivered to this widget. One that is used up earlier to end a
        // learn mode never gets here, and that is how the test sees that it goes no further.
        void keyPressEvent(QKeyEvent* event) override
        {
            if (event->key() == Qt::Key_Escape)
                ++escapes;
            QWidget::keyPressEvent(event);
        }
    } window;
    // A plain QWidget takes no focus by default, and without it a real key press would not be sent
    // to this window.
    window.setFocusPolicy(Qt::StrongFocus);
    window.resize(200, 120);
    window.show();
    // Real X keys to the focused window where xdotool runs against an X
    // server and the window takes the focus, else Qt's.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const bool x = !tool.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb");
    // ASSERT_EQ returns from the function it stands in, so the lambda must return nothing, and a
    // failure there leaves only the lambda. If the window is not active within two seconds, or the
    // focus is elsewhere, Qt's own key event is used.
    auto escapeTo = [&](QWidget* target) {
        target->activateWindow();
        target->setFocus();
        if (x && QTest::qWaitForWindowActive(target->window(), 2000) && QApplication::focusWidget() == target)
            ASSERT_EQ(QProcess::execute(tool, {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
        else
            QTest::keyClick(target, Qt::Key_Escape);
    };

    escapeTo(&window);
    // With no learn mode on, Escape has to arrive as usual. This makes the count 1, the value it
    // must still have at the end.
    ASSERT_TRUE(test::spinUntil([&] { return window.escapes == 1; }));

    dialog->editAssignments(LearnProtocol::Midi, true);
    ASSERT_TRUE(LearnModeSwitch::midi().isLearningActive());
    escapeTo(&window);
    // The Escape was sent to the other window and not to the dialog, so the learn mode must react
    // to the key wherever in the program it is pressed.
    ASSERT_TRUE(test::spinUntil([&] { return !LearnModeSwitch::midi().isLearningActive(); }));
    EXPECT_FALSE(dialog->midiInterface().learnButton()->isChecked());
    EXPECT_FALSE(controller().learningActive());

    // In the window itself: the learn mode ends, the window stays open.
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    dialog->show();
    dialog->editAssignments(LearnProtocol::OSC, true);
    escapeTo(dialog->tabButton(LearnProtocol::OSC));
    ASSERT_TRUE(test::spinUntil([&] { return !LearnModeSwitch::osc().isLearningActive(); }));
    EXPECT_TRUE(dialog->isVisible());
    // Escape in a QDialog normally rejects it, so besides the window staying visible the signal
    // must not have been sent either.
    EXPECT_EQ(rejected.count(), 0);
    // Without a learn mode Escape closes it.
    escapeTo(dialog->tabButton(LearnProtocol::OSC));
    ASSERT_TRUE(test::spinUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(rejected.count(), 1);
    // The main window saw the first Escape only.
    EXPECT_EQ(window.escapes, 1);
}

TEST_P(BindingsDialogTest, ClearingAllBindingsEmptiesEveryPageAndCompletesOnce)
{
    Fader& f = fader(QStringLiteral("Clear"));
    ASSERT_TRUE(bound([&](auto done) { controller().learnKey(binding::Key(Qt::Key_C), f.id(), done); }));
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/clear")), f.id(), done); }));
    Binding waiting;
    waiting.command = QStringLiteral("Later / Value");
    waiting.artnet = binding::Artnet(3);
    // This row is shown without an entry in the registry, so clearing has to remove pending rows
    // by going through the pages and not just through the stored bindings.
    dialog->addMissingBindingRows(waiting);
    ASSERT_TRUE(test::spinUntil([&] {
        return dialog->keyboardInterface().rowCount() == 1 && dialog->oscInterface().rowCount() == 1
               && dialog->artnetInterface().rowCount() == 1;
    }));
    dialog->editAssignments(LearnProtocol::Artnet, true);
    int completions = 0;
    dialog->clearAllBindings([&] { ++completions; });
    ASSERT_TRUE(test::spinUntil([&] { return completions > 0; }));
    // The wait ends with the first completion. One more round of events gives a second one the
    // chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(dialog->editedProtocol().has_value());
    for (LearnProtocol p : {LearnProtocol::Keyboard, LearnProtocol::Midi, LearnProtocol::OSC, LearnProtocol::Artnet})
        EXPECT_TRUE(dialog->pageOf(p).rowWidgets().empty());
}

TEST_P(BindingsDialogTest, DeleteAllAsksFirstAndEmptiesItsOwnPageOnly)
{
    std::vector<DialogChoiceParameters> questions;
    bool confirm = false;
    // Answers each question in place of a user and keeps it for the checks: confirm picks the
    // middle button's handler, otherwise the left one's, and an empty handler is skipped. It
    // captures locals by reference, so it is taken out again at the end of the test.
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& question) {
        questions.push_back(question);
        if (confirm ? question.onMiddle : question.onLeft)
            (confirm ? question.onMiddle : question.onLeft)();
        return false;
    });
    Fader& f = fader(QStringLiteral("Wipe"));
    ASSERT_TRUE(bound([&](auto done) { controller().learnKey(binding::Key(Qt::Key_W), f.id(), done); }));
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/wipe")), f.id(), done); }));
    Binding waiting;
    waiting.command = QStringLiteral("Later / Value");
    waiting.osc = binding::OSC(QStringLiteral("/later"));
    waiting.key = binding::Key(Qt::Key_L);
    projectLoadingRegistry().addBindings({waiting});
    dialog->addMissingBindingRows(waiting);
    ASSERT_TRUE(test::spinUntil([&] {
        // Two rows on each page: the one of the fader's binding and the pending one of "Later /
        // Value". Deleting has to deal with both kinds.
        return dialog->keyboardInterface().rowCount() == 2 && dialog->oscInterface().rowCount() == 2;
    }));

    // "Cancel" leaves everything.
    dialog->oscInterface().deleteAllButton()->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, QStringLiteral("Are you sure you want to delete all OSC assignments? "
                                                "This action cannot be undone."));
    EXPECT_EQ(questions[0].leftButtonText, QStringLiteral("Cancel"));
    EXPECT_EQ(questions[0].middleButtonText, QStringLiteral("Ok"));
    EXPECT_TRUE(questions[0].rightButtonText.isEmpty());
    EXPECT_EQ(dialog->oscInterface().rowCount(), 2u);
    EXPECT_TRUE(controller().getBinding(f.id()).osc.has_value());

    // "Ok": the OSC rows, the action's OSC binding and the OSC part of the
    // waiting binding go; the keyboard page keeps all of its own.
    confirm = true;
    const int modifiedBefore = rowsModified;
    dialog->oscInterface().deleteAllButton()->click();
    ASSERT_EQ(questions.size(), 2u);
    ASSERT_TRUE(test::spinUntil([&] { return dialog->oscInterface().rowCount() == 0; }));
    ASSERT_TRUE(test::spinUntil([&] { return !controller().getBinding(f.id()).osc.has_value(); }));
    EXPECT_TRUE(controller().getBinding(f.id()).key.has_value());
    // Compared with the count from before and not with a fixed number, as deleting several rows
    // may report more than one change.
    EXPECT_GT(rowsModified, modifiedBefore);
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 2u);
    const std::optional<Binding> rest = projectLoadingRegistry().pendingBindingFor(waiting.command);
    ASSERT_TRUE(rest.has_value());
    EXPECT_FALSE(rest->osc.has_value());
    EXPECT_TRUE(rest->key.has_value());

    // An empty page is done at once, its filler in place; each page's
    // question names its protocol, the Art-Net one as "DMX / Art-net".
    bool done = false;
    dialog->oscInterface().deleteAllAssignments([&done] { done = true; });
    // Checked without a wait: with nothing to delete, the callback has to be called before
    // deleteAllAssignments() returns.
    EXPECT_TRUE(done);
    ASSERT_EQ(dialog->oscInterface().rowsLayout()->count(), 1);
    EXPECT_NE(dialog->oscInterface().rowsLayout()->itemAt(0)->spacerItem(), nullptr);
    // From here on each question is answered with "Cancel", so asking for the other pages' texts
    // deletes nothing and the keyboard page still has its two rows afterwards.
    confirm = false;
    const std::pair<LearnProtocol, const char*> names[] = {{LearnProtocol::Keyboard, "Keyboard"},
                                                           {LearnProtocol::Midi, "MIDI"},
                                                           {LearnProtocol::Artnet, "DMX / Art-net"}};
    for (const auto& [protocol, name] : names) {
        dialog->pageOf(protocol).deleteAllButton()->click();
        EXPECT_EQ(questions.back().text, QStringLiteral("Are you sure you want to delete all %1 assignments? "
                                                        "This action cannot be undone.")
                                             .arg(QLatin1String(name)));
    }
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 2u);
    setDialogChoiceInterceptor({});
}

TEST_P(BindingsDialogTest, UpdatingTheRowOfAGoneActionDoesNothing)
{
    Fader& f = fader(QStringLiteral("Gone"));
    ASSERT_TRUE(bound([&](auto done) { controller().learnKey(binding::Key(Qt::Key_G), f.id(), done); }));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->keyboardInterface().rowCount() == 1; }));
    const int id = f.id();
    // Only the row is removed and the fader stays alive. An update that arrives after that must
    // not bring the row back, and row() answers with null for an id that has none.
    dialog->keyboardInterface().removeRowsOfAction(id);
    dialog->keyboardInterface().updateActionRow(id, binding::Key(Qt::Key_H));
    EXPECT_EQ(dialog->keyboardInterface().rowCount(), 0u);
    EXPECT_EQ(dialog->keyboardInterface().row(id), nullptr);
}

TEST_P(BindingsDialogTest, TheMenuAndTheTabsAreTheProtocolListsEntriesAndAnAddedProtocolComesLast)
{
    // A protocol added to the list comes after the program's, with the
    // texts and names of its page row.
    const std::vector<BindingPageEntry> program = bindingPageEntries(ControllerProtocolList());
    const std::vector<BindingPageEntry> withPad = bindingPageEntries(test::ProtocolsWithPad());
    ASSERT_EQ(withPad.size(), program.size() + 1);
    // The program's protocols must keep their places when one is added, since the position in the
    // list also decides the order of the tabs and the menu items.
    for (std::size_t i = 0; i < program.size(); ++i)
        EXPECT_EQ(withPad[i].protocol, program[i].protocol);
    const BindingPageEntry& pad = withPad.back();
    EXPECT_EQ(pad.protocol, ProtocolRow<binding::Pad>::protocol);
    EXPECT_STREQ(pad.names.menuText, "Edit Pad Assignments");
    EXPECT_STREQ(pad.names.tabText, "Pads");
    EXPECT_STREQ(pad.names.pageName, "widget_pad");

    // The window has a tab and a page for each entry of the program's list,
    // and the menu an item, in list order.
    ASSERT_EQ(program.size(), 4u);
    auto* stack = dialog->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), int(program.size()));
    QMenu menu;
    addEditAssignmentsActions(&menu, dialog.get());
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), int(program.size()) + 1) << "\"Controls Settings...\" first";
    for (std::size_t i = 0; i < program.size(); ++i) {
        const BindingPageEntry& entry = program[i];
        QPushButton* tab = dialog->tabButton(entry.protocol);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->objectName(), QLatin1String(entry.names.tabName));
        EXPECT_EQ(tab->text(), QLatin1String(entry.names.tabText));
        // The stack's index is the index in the list, so page i must be the very widget that
        // pageOf() gives for entry i, and not merely one with the right name.
        EXPECT_EQ(stack->widget(int(i)), &dialog->pageOf(entry.protocol).widget());
        EXPECT_EQ(stack->widget(int(i))->objectName(), QLatin1String(entry.names.pageName));
        EXPECT_EQ(dialog->pageOf(entry.protocol).protocol(), entry.protocol);
        // One further along than the entry, because the menu's item 0 is "Controls Settings...".
        QAction* action = actions[int(i) + 1];
        EXPECT_EQ(action->objectName(), QLatin1String(entry.names.actionName));
        EXPECT_EQ(action->text(), QLatin1String(entry.names.menuText));
        // Each item switches its own protocol's learn mode and shows its page.
        action->trigger();
        EXPECT_EQ(dialog->editedProtocol(), std::optional<LearnProtocol>(entry.protocol));
        EXPECT_EQ(dialog->shownProtocol(), entry.protocol);
        // The second trigger switches the mode off again, so each round starts with no protocol
        // being edited, and a mode left on by the previous entry cannot make the check pass.
        action->trigger();
        EXPECT_EQ(dialog->editedProtocol(), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, BindingsDialogTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The suffix shows in the test's name which of the two runs failed.
                             // gtest needs it to be different for each value and accepts only
                             // letters, digits and underscores in it.
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });

} // namespace dialogtest
