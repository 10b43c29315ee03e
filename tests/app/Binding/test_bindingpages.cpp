// The four protocol pages of the bindings dialog as their slots reach them
// (by name, as a connection by signature or QML would): the learn switches,
// the folding sections, the delete-all question, the MIDI read-out and the
// device settings each page hands on; each page's form (its learn switch,
// its caption and a table header its rows line up with), Escape closing the
// dialog from any page, and the operator's edits of the OSC and Art-Net
// settings going through the pages.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/usermessages.h"
#include "app/artnetsettingsdialog.h"
#include "app/controllermonitor.h"
#include "app/midisettingsdialog.h"
#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/controllerstartup.h"
#include "app/settings.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/oscmanager.h"

#include "support/urlrecorder.h"
#include "support/freeport.h"
#include "support_bindingfixture.h"
#include "app/support_oscmanagerstate.h"
#include "app/support_storedkeys.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>
#include <QDesktopServices>
#include <QFrame>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <iterator>

using namespace OV2;

namespace pagestest {

QSettings& store()
{
    return currentSettings().store();
}

constexpr LearnProtocol allProtocols[] = {LearnProtocol::Keyboard, LearnProtocol::Midi, LearnProtocol::OSC,
                                          LearnProtocol::Artnet};

class BindingPagesTest : public test::BindingsDialogFixture
{
protected:
    void SetUp() override
    {
        BindingsDialogFixture::SetUp();
    }
    void TearDown() override
    {
        setDialogChoiceInterceptor({});
        for (LearnProtocol p : allProtocols)
            LearnModeSwitch::of(p).setLearningActive(false);
        if (manager)
            manager->post([] {
                // The process-wide manager goes back to its first start, as
                // the next test's page expects it.
                OSCManager& osc = OSCManager::instance();
                osc.setEnabled(false);
                osc.setInputPort(Settings::oscPortMin);
                osc.setOutputPort(Settings::oscPortMin + 1);
            }, true);
        BindingsDialogFixture::TearDown();
    }
    // The dialog made again, reading the settings stored now.
    void remakeDialog()
    {
        manager->post([] {}, true);
        dialog.reset();
        dialog = std::make_unique<BindingsDialog>();
    }
    // The OSC manager as the render side holds it, once what the page sent
    // before has run.
    test::OscManagerState oscState() { return test::oscManagerState(*manager); }
    // Each test starts as a first start: none of the keys the OSC and
    // Art-Net pages read when they are made, and write, is stored.
    test::StoredKeysCleared m_pageKeys{"osc/enabled",    "osc/inputPort",    "osc/outputPort", "osc/outputIp",
                                       "artnet/enabled", "artnet/networkIp", "artnet/subnet",  "artnet/universe"};
    QWidget* page(LearnProtocol protocol) const { return &dialog->pageOf(protocol).widget(); }
    // A slot of the page by its name, as a queued or QML caller reaches it.
    static bool invoke(QObject* target, const char* slot) { return QMetaObject::invokeMethod(target, slot); }
    static bool invoke(QObject* target, const char* slot, bool argument)
    {
        return QMetaObject::invokeMethod(target, slot, Q_ARG(bool, argument));
    }
    static bool invoke(QObject* target, const char* slot, int argument)
    {
        return QMetaObject::invokeMethod(target, slot, Q_ARG(int, argument));
    }
    static bool invoke(QObject* target, const char* slot, const QString& argument)
    {
        return QMetaObject::invokeMethod(target, slot, Q_ARG(QString, argument));
    }
};

TEST_P(BindingPagesTest, EachLearnSwitchTurnsItsProtocolOnAloneAndItsButtonTurnsItOff)
{
    // The keyboard, MIDI and OSC switches are slots; the Art-Net one a
    // function of its page.
    struct Case
    {
        LearnProtocol protocol;
        const char* learnSlot;
    };
    const Case cases[] = {{LearnProtocol::Keyboard, "toggleKeyboardLearningMode"},
                          {LearnProtocol::Midi, "toggleMIDILearningMode"},
                          {LearnProtocol::OSC, "toggleOscLearningMode"},
                          {LearnProtocol::Artnet, nullptr}};
    // Another protocol learns first: each switch ends it.
    dialog->editAssignments(LearnProtocol::Artnet, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(dialog->pageOf(c.protocol).title().toStdString());
        QSignalSpy toggled(page(c.protocol), SIGNAL(learningModeToggled(bool)));
        ASSERT_TRUE(toggled.isValid());
        if (c.learnSlot)
            ASSERT_TRUE(invoke(page(c.protocol), c.learnSlot, true));
        else
            dialog->artnetInterface().toggleArtnetLearningMode(true);
        for (LearnProtocol other : allProtocols)
            EXPECT_EQ(LearnModeSwitch::of(other).isLearningActive(), other == c.protocol);
        EXPECT_TRUE(dialog->pageOf(c.protocol).learnButton()->isChecked());
        EXPECT_EQ(dialog->shownProtocol(), c.protocol);
        ASSERT_EQ(toggled.count(), 1);
        EXPECT_TRUE(toggled.at(0).at(0).toBool());
        // The operator's click on the page's learn button ends it.
        dialog->pageOf(c.protocol).learnButton()->click();
        EXPECT_FALSE(LearnModeSwitch::of(c.protocol).isLearningActive());
        ASSERT_EQ(toggled.count(), 2);
        EXPECT_FALSE(toggled.at(1).at(0).toBool());
        // Switched on again for the next case to end.
        dialog->editAssignments(c.protocol, true);
    }
}

TEST_P(BindingPagesTest, TheSettingsAndControlsSectionsFoldAndUnfoldByTheirTitleBars)
{
    struct Case
    {
        LearnProtocol protocol;
        const char* settingsBarName;
        const char* controlsBarName;
        const char* settingsSlot;
        const char* controlsSlot;
    };
    const Case cases[] = {
        {LearnProtocol::Midi, "widget_titleBarSettings", "widget_titleBarControls", "hideOrShowSettings",
         "hideOrShowControls"},
        {LearnProtocol::OSC, "widget_titleBarSettings", "widget_titleBarControls", "hideOrShowSettings",
         "hideOrShowControls"},
        {LearnProtocol::Artnet, "widget_settingsSection", "widget_controlsSection", "onSettingsSectionClicked",
         "onControlsSectionClicked"}};
    const QString open = QStringLiteral("image : url(:/icones/arrows/arrow90_32x32.png);");
    const QString folded = QStringLiteral("image : url(:/icones/arrows/arrow0_32x32.png);");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QWindow* window = dialog->windowHandle();
    ASSERT_NE(window, nullptr);
    // A press and release on the bar's title, through the window as the
    // operator's mouse comes.
    const auto clickTitle = [&](OV_SettingsSectionTitleBar* bar, Qt::MouseButton button) {
        const QWidget* title = bar->findChild<QLabel*>(QStringLiteral("label_title"));
        const QPoint at = title->mapTo(dialog.get(), title->rect().center());
        ASSERT_EQ(dialog->childAt(at), title) << "the title is on top where it is drawn";
        QTest::mouseClick(window, button, Qt::NoModifier, at);
    };
    for (const Case& c : cases) {
        BindingPageBase& base = dialog->pageOf(c.protocol);
        SCOPED_TRACE(base.title().toStdString());
        dialog->showPage(c.protocol);
        OV_SettingsSectionTitleBar* settingsBar = base.settingsSectionBar();
        OV_SettingsSectionTitleBar* controlsBar = base.controlsSectionBar();
        ASSERT_NE(settingsBar, nullptr);
        ASSERT_NE(controlsBar, nullptr);
        EXPECT_EQ(settingsBar, page(c.protocol)->findChild<OV_SettingsSectionTitleBar*>(c.settingsBarName));
        EXPECT_EQ(controlsBar, page(c.protocol)->findChild<OV_SettingsSectionTitleBar*>(c.controlsBarName));
        EXPECT_EQ(settingsBar->title(), QStringLiteral("Settings"));
        EXPECT_EQ(controlsBar->title(), QStringLiteral("Controls"));
        ASSERT_TRUE(test::spinUntil([&] { return base.settingsPanel()->isVisible(); }));
        // Both sections start open, each bar 28 high with the open arrow,
        // heading its section, top to bottom.
        for (OV_SettingsSectionTitleBar* bar : {settingsBar, controlsBar}) {
            EXPECT_EQ(bar->height(), 28);
            EXPECT_EQ(bar->iconFrame()->styleSheet(), open);
            EXPECT_TRUE(bar->iconFrame()->isVisible());
        }
        const int y[] = {settingsBar->y(), base.settingsPanel()->y(), controlsBar->y(), base.controlsSection()->y()};
        EXPECT_TRUE(std::is_sorted(std::begin(y), std::end(y))) << y[0] << " " << y[1] << " " << y[2] << " " << y[3];
        EXPECT_TRUE(base.controlsSection()->isVisible());
        // The double rule runs on to the page's right edge.
        const QFrame* rule = settingsBar->doubleLine();
        EXPECT_GT(rule->mapTo(page(c.protocol), QPoint(rule->width(), 0)).x(), page(c.protocol)->width() - 20);

        clickTitle(settingsBar, Qt::LeftButton);
        EXPECT_TRUE(base.settingsPanel()->isHidden());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), folded);
        EXPECT_TRUE(base.controlsSection()->isVisible()) << "the other section stays";
        EXPECT_EQ(controlsBar->iconFrame()->styleSheet(), open);
        // Folded, the controls bar moves up under the settings bar, the
        // page's spacing between them.
        ASSERT_TRUE(test::spinUntil([&] { return controlsBar->y() <= settingsBar->geometry().bottom() + 10; }))
            << controlsBar->y() << " " << settingsBar->geometry().bottom();
        // Any button's release is a click.
        clickTitle(settingsBar, Qt::RightButton);
        EXPECT_TRUE(base.settingsPanel()->isVisible());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), open);
        ASSERT_TRUE(test::spinUntil([&] { return controlsBar->y() == y[2]; })) << controlsBar->y() << " " << y[2];
        const int settingsHeight = base.settingsPanel()->height();

        clickTitle(controlsBar, Qt::LeftButton);
        EXPECT_TRUE(base.controlsSection()->isHidden());
        EXPECT_EQ(controlsBar->iconFrame()->styleSheet(), folded);
        EXPECT_TRUE(base.settingsPanel()->isVisible());
        // The room the rows leave stays empty: the settings keep their size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(base.settingsPanel()->height(), settingsHeight);

        // The fold slots by name, as a connection by signature reaches them.
        ASSERT_TRUE(invoke(page(c.protocol), c.settingsSlot));
        EXPECT_TRUE(base.settingsPanel()->isHidden());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), folded);
        ASSERT_TRUE(invoke(page(c.protocol), c.controlsSlot));
        EXPECT_TRUE(base.controlsSection()->isVisible());
        EXPECT_EQ(controlsBar->iconFrame()->styleSheet(), open);
        // Back open for the next page's turn: a click on the folded bar.
        clickTitle(settingsBar, Qt::LeftButton);
        EXPECT_TRUE(base.settingsPanel()->isVisible());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), open);
    }
    // The keyboard has no settings, hence no sections.
    EXPECT_EQ(dialog->keyboardInterface().settingsSectionBar(), nullptr);
    EXPECT_EQ(dialog->keyboardInterface().controlsSectionBar(), nullptr);
    EXPECT_EQ(page(LearnProtocol::Keyboard)->findChild<OV_SettingsSectionTitleBar*>(), nullptr);
}

TEST_P(BindingPagesTest, EachPagesResetSlotAsksBeforeDeletingItsProtocolsAssignments)
{
    struct Case
    {
        LearnProtocol protocol;
        const char* slot;
        const char* named;
    };
    const Case cases[] = {{LearnProtocol::Keyboard, "onResetButtonClicked", "Keyboard"},
                          {LearnProtocol::Midi, "onResetClicked", "MIDI"},
                          {LearnProtocol::OSC, "onResetClicked", "OSC"},
                          {LearnProtocol::Artnet, "onDeleteAssignmentsRequested", "DMX / Art-net"}};
    std::vector<QString> questions;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& question) {
        questions.push_back(question.text);
        return false;
    });
    for (const Case& c : cases) {
        ASSERT_TRUE(invoke(page(c.protocol), c.slot)) << c.slot;
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions.back(), QStringLiteral("Are you sure you want to delete all %1 assignments? "
                                                   "This action cannot be undone.")
                                        .arg(QLatin1String(c.named)));
    }
    EXPECT_EQ(questions.size(), std::size(cases));
}

TEST_P(BindingPagesTest, TheMidiReadOutClearsOnceNoMessageCameForAWhile)
{
    MidiInterface& midi = dialog->midiInterface();
    // What the read-out shows before a message is no message.
    EXPECT_EQ(midi.pendingMessageDisplays(), 0);
    ControllerMonitor::Message message;
    message.channel = 2;
    message.control = 7;
    message.value = 64;
    for (int value : {61, 62, 63}) {
        message.value = float(value);
        message.count = ControllerMonitor::instance().last(ControllerMonitor::Protocol::Midi).count + 1;
        ControllerMonitor::instance().record(ControllerMonitor::Protocol::Midi, message);
        const QString shown = QStringLiteral("Channel 2, note or control 7, value %1").arg(value);
        ASSERT_TRUE(test::spinUntil([&] { return dialog->midiSettings().lastMessage() == shown; }))
            << dialog->midiSettings().lastMessage().toStdString();
        EXPECT_GE(midi.pendingMessageDisplays(), 1);
        // The read-out's three boxes.
        ASSERT_TRUE(midi.readOutChannel() && midi.readOutControl() && midi.readOutValue());
        EXPECT_EQ(midi.readOutChannel()->text(), QStringLiteral("2"));
        EXPECT_EQ(midi.readOutControl()->text(), QStringLiteral("CC7"));
        EXPECT_EQ(midi.readOutValue()->text(), QString::number(value));
    }
    for (const char* caption : {"label_text_channel", "label_text_control", "label_text_value"}) {
        auto* label = page(LearnProtocol::Midi)->findChild<QLabel*>(QLatin1String(caption));
        ASSERT_NE(label, nullptr) << caption;
        EXPECT_TRUE(label->isVisibleTo(page(LearnProtocol::Midi))) << caption;
    }
    EXPECT_EQ(page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_control"))->text(),
              QStringLiteral("Control"));
    // Shown, the boxes sit side by side: caption, value, caption, value...
    dialog->show();
    dialog->showPage(LearnProtocol::Midi);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const auto left = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
    const auto right = [](QWidget* w) { return w->mapToGlobal(QPoint(w->width(), 0)).x(); };
    QWidget* order[] = {page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_channel")),
                        midi.readOutChannel(),
                        page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_control")),
                        midi.readOutControl(),
                        page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_value")),
                        midi.readOutValue()};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LE(right(order[i - 1]), left(order[i])) << i;
        EXPECT_GT(order[i]->height(), 0) << i;
    }
    ASSERT_TRUE(test::spinUntil([&] { return midi.pendingMessageDisplays() == 0; }));
    EXPECT_TRUE(dialog->midiSettings().lastMessage().isEmpty());
    EXPECT_TRUE(midi.readOutChannel()->text().isEmpty());
    EXPECT_TRUE(midi.readOutControl()->text().isEmpty());
    EXPECT_TRUE(midi.readOutValue()->text().isEmpty());
    // It folds with the settings.
    ASSERT_TRUE(invoke(&midi, "hideOrShowSettings"));
    EXPECT_FALSE(midi.readOutChannel()->isVisibleTo(page(LearnProtocol::Midi)));
    ASSERT_TRUE(invoke(&midi, "hideOrShowSettings"));
    EXPECT_TRUE(midi.readOutChannel()->isVisibleTo(page(LearnProtocol::Midi)));
    // A late timer after the read-out cleared changes nothing.
    ASSERT_TRUE(invoke(&midi, "onMidiMessageTimeout"));
    EXPECT_EQ(midi.pendingMessageDisplays(), 0);
}

TEST_P(BindingPagesTest, TheDeviceSlotsReachTheSettingsTheyName)
{
    // MIDI: "NO DEVICE" is no device, stored as none.
    Settings::MidiInput midiInput = currentSettings().midiInput();
    midiInput.lastUsedDevice = QStringLiteral("Pads");
    currentSettings().setMidiInput(midiInput);
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "onMidiDeviceSelected", QStringLiteral("NO DEVICE")));
    EXPECT_TRUE(currentSettings().midiInput().lastUsedDevice.isEmpty());
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "onEnableFeedbackToggled", false));
    EXPECT_FALSE(currentSettings().midiInput().feedbackEnabled);
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "onEnableFeedbackToggled", true));
    EXPECT_TRUE(currentSettings().midiInput().feedbackEnabled);
    // The feedback box follows the render side's switch.
    ASSERT_TRUE(test::spinUntil([] { return MidiManager::instance().isFeedbackEnabled(); }));
    {
        // Shown wrong, without telling anyone.
        const QSignalBlocker quiet(dialog->midiSettings().feedbackBox());
        dialog->midiSettings().feedbackBox()->setChecked(false);
    }
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "updateFeedbackEnabledCheckBox"));
    EXPECT_TRUE(test::spinUntil([&] { return dialog->midiSettings().feedbackBox()->isChecked(); }));

    // OSC: the ports and the switch reach the page's fields and the stored
    // settings; a port equal to the other field's is refused.
    OscInterface& osc = dialog->oscInterface();
    ASSERT_TRUE(invoke(&osc, "onInputPortChanged", 8123));
    EXPECT_EQ(currentSettings().oscInput().inputPort, 8123);
    osc.outputPortBox()->setValue(8124);
    EXPECT_EQ(currentSettings().oscInput().outputPort, 8124);
    ASSERT_TRUE(invoke(&osc, "onOutputPortChanged", int(osc.inputPortBox()->value())));
    EXPECT_NE(osc.outputPortBox()->value(), osc.inputPortBox()->value());
    EXPECT_NE(currentSettings().oscInput().outputPort, currentSettings().oscInput().inputPort);
    osc.outputAddressEdit()->setText(QStringLiteral("10.1.2.3"));
    ASSERT_TRUE(invoke(&osc, "onOutputIpAddressChanged"));
    EXPECT_EQ(currentSettings().oscInput().outputIp, QStringLiteral("10.1.2.3"));
    ASSERT_TRUE(invoke(&osc, "on_pb_OSCActivate_toggled", true));
    EXPECT_TRUE(currentSettings().oscInput().enabled);
    EXPECT_EQ(osc.activateButton()->text(), QStringLiteral("OSC Control ON"));
    ASSERT_TRUE(invoke(&osc, "on_pb_OSCActivate_toggled", false));
    EXPECT_FALSE(currentSettings().oscInput().enabled);
    EXPECT_EQ(osc.activateButton()->text(), QStringLiteral("OSC Control OFF"));

    // Art-Net: sub-net and universe are stored and applied at once; an
    // interface index outside the list changes nothing.
    ArtnetInterface& artnet = dialog->artnetInterface();
    ASSERT_TRUE(invoke(&artnet, "onSubnetChanged", 5));
    ASSERT_TRUE(invoke(&artnet, "onUniverseChanged", 9));
    EXPECT_EQ(currentSettings().artnetInput().subnet, 5);
    EXPECT_EQ(currentSettings().artnetInput().universe, 9);
    std::pair<int, int> subUni;
    manager->post([&subUni] { subUni = {ArtnetManager::instance().subnet(), ArtnetManager::instance().universe()}; },
                  true);
    EXPECT_EQ(subUni, std::make_pair(5, 9));
    store().setValue(QStringLiteral("artnet/networkIp"), QStringLiteral("kept"));
    ASSERT_TRUE(invoke(&artnet, "onNetworkChanged", -1));
    ASSERT_TRUE(invoke(&artnet, "onNetworkChanged", artnet.networkBox()->count()));
    EXPECT_EQ(store().value(QStringLiteral("artnet/networkIp")).toString(), QStringLiteral("kept"));
}

TEST_P(BindingPagesTest, EachPageHasItsFormAndItsRowsLineUpWithItsTableHeader)
{
    struct Case
    {
        LearnProtocol protocol;
        QString learnText;
        const char* caption;
        QStringList columns;
    };
    const QString command = QStringLiteral("Command"), settings = QStringLiteral("Settings");
    const Case cases[] = {
        {LearnProtocol::Keyboard, "Keyboard learning mode", "label_assignments", {command, "Key", settings}},
        {LearnProtocol::Midi, "MIDI learning mode", "label_preset", {command, "Channel", "Control", settings}},
        {LearnProtocol::OSC, "OSC learning mode", "label_assignments", {command, "Control", settings}},
        {LearnProtocol::Artnet, "Art-Net Learning Mode", "label_assignments", {command, "Channel", settings}},
    };
    // A saved binding with a keyboard, an OSC and an Art-Net part: a row on
    // each of those pages.
    Binding saved;
    saved.command = QStringLiteral("Master / Opacity / Value");
    saved.key = binding::Key(Qt::Key_K);
    saved.osc = binding::OSC(QStringLiteral("/opacity"));
    saved.artnet = binding::Artnet(11);
    MidiMessageInfo control;
    control.channel = 3;
    control.control = 21;
    saved.midi = binding::MIDI(control);
    dialog->addMissingBindingRows(saved);
    dialog->resize(dialog->maximumSize());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learnText.toStdString());
        dialog->showPage(c.protocol);
        BindingPageBase& base = dialog->pageOf(c.protocol);
        QWidget* shown = page(c.protocol);
        ASSERT_TRUE(test::spinUntil([&] { return shown->isVisible(); }));
        EXPECT_EQ(base.learnButton()->objectName(), QStringLiteral("pb_learn"));
        EXPECT_EQ(base.learnButton()->text(), c.learnText);
        EXPECT_TRUE(base.learnButton()->isCheckable());
        auto* caption = shown->findChild<QLabel*>(QLatin1String(c.caption));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QStringLiteral("Assignments"));
        EXPECT_EQ(base.deleteAllButton()->text(), QStringLiteral("Delete all assignments"));
        // Every text shows whole.
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(base.learnButton()),
                                        static_cast<QAbstractButton*>(base.deleteAllButton())})
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << button->text().toStdString();
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());

        // The header's labels, left to right.
        auto* header = shown->findChild<QWidget*>(QStringLiteral("widget_tableHeader"));
        ASSERT_NE(header, nullptr);
        std::vector<QLabel*> labels;
        for (QLabel* label : header->findChildren<QLabel*>())
            labels.push_back(label);
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        QStringList texts;
        for (QLabel* label : labels)
            texts << label->text();
        EXPECT_EQ(texts, c.columns);
        // The row's command and protocol columns start under their headers.
        const std::vector<BindingWidget*> rows = base.rowWidgets();
        ASSERT_EQ(rows.size(), 1u);
        const auto leftOf = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
        auto* commandColumn = rows.front()->findChild<QLabel*>(QStringLiteral("command"));
        ASSERT_NE(commandColumn, nullptr);
        EXPECT_TRUE(commandColumn->text().endsWith(saved.command)) << commandColumn->text().toStdString();
        EXPECT_NEAR(leftOf(commandColumn), leftOf(labels[0]), 1);
        EXPECT_NEAR(commandColumn->width(), labels[0]->width(), 1);
        QWidget* protocolColumn = nullptr;
        for (QWidget* child : rows.front()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child != commandColumn
                && (!protocolColumn || leftOf(child) < leftOf(protocolColumn)))
                protocolColumn = child;
        ASSERT_NE(protocolColumn, nullptr);
        EXPECT_NEAR(leftOf(protocolColumn), leftOf(labels[1]), 2)
            << protocolColumn->objectName().toStdString() << " " << protocolColumn->metaObject()->className();
        if (c.protocol == LearnProtocol::Midi) {
            // The channel and "CC<number>" under "Channel" and "Control".
            auto* channel = protocolColumn->findChild<QLabel*>(QStringLiteral("label_channel"));
            auto* cc = protocolColumn->findChild<QLabel*>(QStringLiteral("label_cc"));
            ASSERT_TRUE(channel && cc);
            EXPECT_EQ(channel->text(), QStringLiteral("3"));
            EXPECT_EQ(cc->text(), QStringLiteral("CC21"));
            EXPECT_NEAR(leftOf(cc), leftOf(labels[2]), 2);
        }
    }
}

TEST_P(BindingPagesTest, EscapeOnAnyPageClosesTheDialogOtherKeysStopAtThePage)
{
    for (LearnProtocol protocol : allProtocols) {
        dialog->show();
        dialog->showPage(protocol);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QWidget* shown = page(protocol);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(shown, &other);
        EXPECT_TRUE(other.isAccepted()) << int(protocol);
        EXPECT_TRUE(dialog->isVisible()) << int(protocol);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(shown, &escape);
        EXPECT_TRUE(test::spinUntil([&] { return !dialog->isVisible(); })) << int(protocol);
    }
}

// What the operator changes in the OSC and Art-Net settings reaches the
// stored settings through the pages' slots: the ports (a port equal to the
// other refused and stepped past), the sub-net and universe.
TEST_P(BindingPagesTest, TheOperatorsSettingsEditsGoThroughThePages)
{
    OscInterface& osc = dialog->oscInterface();
    osc.outputPortBox()->setValue(8201);
    osc.inputPortBox()->setValue(8200);
    EXPECT_EQ(currentSettings().oscInput().inputPort, 8200);
    EXPECT_EQ(currentSettings().oscInput().outputPort, 8201);
    osc.inputPortBox()->setValue(8201);
    EXPECT_EQ(osc.inputPortBox()->value(), 8202) << "refused, stepped past the other port";
    EXPECT_EQ(currentSettings().oscInput().inputPort, 8202);

    ArtnetInterface& artnet = dialog->artnetInterface();
    artnet.subnetBox()->setValue(3);
    artnet.universeBox()->setValue(12);
    EXPECT_EQ(currentSettings().artnetInput().subnet, 3);
    EXPECT_EQ(currentSettings().artnetInput().universe, 12);
}

// The OSC page's settings section as it is drawn: the switch, the ports, the
// feedback address and the note on the port range, at a first start (of the
// four keys only the feedback address is written) and with stored values,
// which reach the OSC manager: a real peer's message arrives at the stored
// port.
TEST_P(BindingPagesTest, TheOscSettingsShowWhatIsStoredAndTheManagerListensAsStored)
{
    OscInterface* osc = &dialog->oscInterface();
    QWidget* section = osc->settingsPanel();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->objectName(), QStringLiteral("widget_settings"));
    EXPECT_EQ(osc->activateButton()->objectName(), QStringLiteral("pb_OSCActivate"));
    EXPECT_EQ(osc->activateButton()->text(), QStringLiteral("OSC Control OFF"));
    EXPECT_TRUE(osc->activateButton()->isCheckable());
    EXPECT_FALSE(osc->activateButton()->isChecked());
    EXPECT_EQ(osc->activateButton()->size(), QSize(140, 20));
    EXPECT_EQ(osc->inputPortBox()->value(), 7000.0f);
    EXPECT_EQ(osc->outputPortBox()->value(), 7001.0f);
    EXPECT_TRUE(osc->outputAddressEdit()->text().isEmpty());
    for (auto* box : {osc->inputPortBox(), osc->outputPortBox()}) {
        EXPECT_EQ(box->minimum(), 7000.0f);
        EXPECT_EQ(box->maximum(), 10000.0f);
    }
    const std::pair<const char*, const char*> captions[] = {{"label_OSCControl", "OSC control"},
                                                            {"label_incomingPort", "Incoming port "},
                                                            {"label_outgoingPort", "Outgoing port"},
                                                            {"label_outputIp", "Output IP address"},
                                                            {"label_info", "Define OSC ports between 7000 and 10000."}};
    for (const auto& [name, text] : captions) {
        auto* label = section->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QLatin1String(text));
    }
    auto* info = section->findChild<QPushButton*>(QStringLiteral("pb_info"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), QStringLiteral("i"));
    EXPECT_FALSE(info->isCheckable());
    // A first start writes the feedback address alone.
    EXPECT_TRUE(store().contains(QStringLiteral("osc/outputIp")));
    for (const char* key : {"osc/enabled", "osc/inputPort", "osc/outputPort"})
        EXPECT_FALSE(store().contains(QLatin1String(key))) << key;
    EXPECT_FALSE(oscState().enabled);

    // Shown, every caption shows whole, in its row, left of its field.
    dialog->show();
    dialog->showPage(LearnProtocol::OSC);
    ASSERT_TRUE(test::spinUntil([&] { return section->isVisible(); }));
    const std::pair<const char*, QWidget*> fields[] = {{"label_OSCControl", osc->activateButton()},
                                                       {"label_incomingPort", osc->inputPortBox()},
                                                       {"label_outgoingPort", osc->outputPortBox()},
                                                       {"label_outputIp", osc->outputAddressEdit()}};
    for (const auto& [name, field] : fields) {
        auto* label = section->findChild<QLabel*>(QLatin1String(name));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
        EXPECT_LE(label->geometry().right(), field->geometry().left()) << name;
        EXPECT_NEAR(label->geometry().center().y(), field->geometry().center().y(), 2) << name;
    }

    // Stored: on, both ports the same free one, a feedback address. The
    // output moves next to the input without a warning; both are stored.
    const int port = test::freeOscPort();
    ASSERT_NE(port, 0);
    store().setValue(QStringLiteral("osc/enabled"), true);
    store().setValue(QStringLiteral("osc/inputPort"), port);
    store().setValue(QStringLiteral("osc/outputPort"), port);
    store().setValue(QStringLiteral("osc/outputIp"), QStringLiteral("127.0.0.1"));
    std::vector<QString> boxes;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
        boxes.push_back(box.title);
        return false;
    });
    remakeDialog();
    osc = &dialog->oscInterface();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(osc->activateButton()->isChecked());
    EXPECT_EQ(osc->activateButton()->text(), QStringLiteral("OSC Control ON"));
    EXPECT_EQ(osc->inputPortBox()->value(), float(port));
    EXPECT_EQ(osc->outputPortBox()->value(), float(port + 1));
    EXPECT_EQ(osc->outputAddressEdit()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(store().value(QStringLiteral("osc/outputPort")).toInt(), port + 1);
    test::OscManagerState s = oscState();
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.listening);
    EXPECT_EQ(s.inputPort, port);
    EXPECT_EQ(s.boundPort, port);
    EXPECT_EQ(s.outputPort, port + 1);
    EXPECT_EQ(s.outputIp, QStringLiteral("127.0.0.1"));

    // A real peer's message reaches the program at that port.
    const QString oscsend = QStandardPaths::findExecutable(QStringLiteral("oscsend"));
    ASSERT_FALSE(oscsend.isEmpty()) << "oscsend (liblo-tools) is one of the test peers";
    installControllerObservers(*manager);
    const auto received = [] { return ControllerMonitor::instance().last(ControllerMonitor::Protocol::Osc); };
    const int before = received().count;
    QProcess peer;
    peer.start(oscsend, {QStringLiteral("localhost"), QString::number(port), QStringLiteral("/page/fader"),
                         QStringLiteral("f"), QStringLiteral("0.25")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return received().count > before; }));
    EXPECT_EQ(received().address, QStringLiteral("/page/fader"));

    // Switched off by the operator: stored, shown, and the port is let go.
    osc->activateButton()->click();
    EXPECT_EQ(osc->activateButton()->text(), QStringLiteral("OSC Control OFF"));
    EXPECT_FALSE(currentSettings().oscInput().enabled);
    s = oscState();
    EXPECT_FALSE(s.enabled);
    EXPECT_FALSE(s.listening);
    // And on again: the socket is bound to the current input port again.
    osc->activateButton()->click();
    EXPECT_TRUE(currentSettings().oscInput().enabled);
    s = oscState();
    EXPECT_TRUE(s.listening);
    EXPECT_EQ(s.boundPort, port);

    // Stored ports equal to the fields' start, or out of the range: what
    // the page shows is stored, though no field changed.
    const struct
    {
        int storedIn, storedOut, shownIn, shownOut;
    } starts[] = {{Settings::oscPortMin, Settings::oscPortMin, Settings::oscPortMin, Settings::oscPortMin + 1},
                  {100, Settings::oscPortMin + 1, Settings::oscPortMin, Settings::oscPortMin + 1}};
    for (const auto& c : starts) {
        SCOPED_TRACE(c.storedIn);
        store().setValue(QStringLiteral("osc/inputPort"), c.storedIn);
        store().setValue(QStringLiteral("osc/outputPort"), c.storedOut);
        remakeDialog();
        osc = &dialog->oscInterface();
        EXPECT_EQ(osc->inputPortBox()->value(), float(c.shownIn));
        EXPECT_EQ(osc->outputPortBox()->value(), float(c.shownOut));
        EXPECT_EQ(store().value(QStringLiteral("osc/inputPort")).toInt(), c.shownIn);
        EXPECT_EQ(store().value(QStringLiteral("osc/outputPort")).toInt(), c.shownOut);
    }
    EXPECT_TRUE(boxes.empty());
}

// Ports typed or stepped onto the other field's value are refused with the
// "Invalid value" box and the field moves on (down from the top of the
// range); an address typed is stored and sent as it is.
TEST_P(BindingPagesTest, TheOscPagesFieldsRefuseEqualPortsAndSendWhatTheyAccept)
{
    std::vector<DialogChoiceParameters> boxes;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
        boxes.push_back(box);
        return false;
    });
    OscInterface& osc = dialog->oscInterface();
    dialog->show();
    dialog->showPage(LearnProtocol::OSC);
    ASSERT_TRUE(test::spinUntil([&] { return osc.inputPortBox()->isVisible(); }));
    dialog->activateWindow();
    ASSERT_TRUE(test::spinUntil([&] { return dialog->isActiveWindow(); }));
    const auto focus = [](QWidget* field) {
        field->setFocus();
        return test::spinUntil([&] { return field->hasFocus(); });
    };
    const auto type = [&](OV_CustomSpinBox* field, int value) {
        ASSERT_TRUE(focus(field));
        field->selectAll();
        QTest::keyClicks(field, QString::number(value));
        QTest::keyClick(field, Qt::Key_Return);
    };
    struct Case
    {
        const char* what;
        bool input;      // the field edited
        int other;       // the other field's value first
        int typed;       // what is typed; 0: one step down
        int expected;    // the edited field's value after
        bool refused;
    };
    const Case cases[] = {
        {"input typed onto the output", true, 7001, 7001, 7002, true},
        {"input typed elsewhere", true, 7001, 8000, 8000, false},
        {"output stepped down onto the input, back up", false, 8000, 0, 8001, true},
        {"output typed at the top onto the input", false, 10000, 10000, 9999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OV_CustomSpinBox* field = c.input ? osc.inputPortBox() : osc.outputPortBox();
        OV_CustomSpinBox* other = c.input ? osc.outputPortBox() : osc.inputPortBox();
        if (c.typed == 0)
            field->setValue(float(c.other + 1));
        other->setValue(float(c.other));
        ASSERT_EQ(other->value(), float(c.other));
        boxes.clear();
        if (c.typed == 0) {
            ASSERT_TRUE(focus(field));
            QTest::keyClick(field, Qt::Key_Down);
        } else {
            type(field, c.typed);
        }
        EXPECT_EQ(field->value(), float(c.expected));
        ASSERT_EQ(boxes.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(boxes[0].title, QStringLiteral("Invalid value"));
            EXPECT_EQ(boxes[0].text, QStringLiteral("Input and output OSC ports must have different values to "
                                                    "avoid infinite feedback loops."));
            EXPECT_EQ(boxes[0].middleButtonText, QStringLiteral("Ok"));
            EXPECT_TRUE(boxes[0].leftButtonText.isEmpty() && boxes[0].rightButtonText.isEmpty());
            EXPECT_FALSE(boxes[0].modal);
            EXPECT_EQ(boxes[0].width, 322);
        }
        const Settings::OscInput stored = currentSettings().oscInput();
        EXPECT_EQ(c.input ? stored.inputPort : stored.outputPort, c.expected);
        const test::OscManagerState s = oscState();
        EXPECT_EQ(c.input ? s.inputPort : s.outputPort, c.expected);
        EXPECT_NE(stored.inputPort, stored.outputPort);
    }

    // An address, valid or not, is stored and sent as typed.
    for (const char* typed : {"192.168.1.20", "tablet"}) {
        ASSERT_TRUE(focus(osc.outputAddressEdit()));
        osc.outputAddressEdit()->selectAll();
        QTest::keyClicks(osc.outputAddressEdit(), QLatin1String(typed));
        QTest::keyClick(osc.outputAddressEdit(), Qt::Key_Return);
        EXPECT_EQ(store().value(QStringLiteral("osc/outputIp")).toString(), QLatin1String(typed));
        EXPECT_EQ(oscState().outputIp, QLatin1String(typed));
    }
}

// The help centre's link under the OSC table and the page's tutorial slot
// open the deployment's OSC page through the browser service; without an
// address set, nothing opens.
TEST_P(BindingPagesTest, TheOscHelpLinkOpensTheConfiguredPageInTheBrowser)
{
    test::UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    const QString key = webLinkKey(WebLink::OscControl);
    const QVariant saved = store().value(key);
    store().setValue(key, QStringLiteral("https://help.example.org/osc-addresses"));
    OscInterface& osc = dialog->oscInterface();
    dialog->show();
    dialog->showPage(LearnProtocol::OSC);
    auto* link = osc.findChild<QLabel*>(QStringLiteral("label_2"));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return link->isVisible(); }));
    EXPECT_TRUE(link->text().contains(QStringLiteral(">help center</a>")));
    EXPECT_TRUE(link->text().startsWith(QStringLiteral("Visit the ")));
    // A click on the words "help center".
    const int x = link->fontMetrics().horizontalAdvance(QStringLiteral("Visit the he"));
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(x, link->height() / 2));
    ASSERT_TRUE(test::spinUntil([&] { return browser.urls.size() == 1; }));
    EXPECT_EQ(browser.urls[0], QUrl(QStringLiteral("https://help.example.org/osc-addresses")));
    ASSERT_TRUE(invoke(&osc, "openLinkTutorial"));
    ASSERT_TRUE(test::spinUntil([&] { return browser.urls.size() == 2; }));
    EXPECT_EQ(browser.urls[1], browser.urls[0]);
    store().remove(key);
    ASSERT_TRUE(invoke(&osc, "openLinkTutorial"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(browser.urls.size(), 2);
    if (saved.isValid())
        store().setValue(key, saved);
}

// The Art-Net page's settings as drawn: "Network" with "(none)" first and
// one entry per interface, "Subnet" and "Universe" from 0 to 15. Opening the
// list reads the interfaces again and keeps the entry shown, setting the
// receiver up again; an entry gone leaves "(none)" and changes nothing. A
// failure to listen before the main window is up is not shown.
TEST_P(BindingPagesTest, TheArtnetPageOffersTheInterfacesAndListensOnTheOneChosen)
{
    std::vector<ArtnetNetworkEntry> offered{{"LOOPBACK 127.0.0.1", "127.0.0.1"},
                                            {"ETHERNET 192.0.2.77", "192.0.2.77"}};
    setArtnetNetworkLister([&offered] { return offered; });
    remakeDialog();
    ArtnetInterface& artnet = dialog->artnetInterface();
    QWidget* section = artnet.settingsPanel();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->objectName(), QStringLiteral("frame_subUni"));
    const std::pair<const char*, const char*> captions[] = {
        {"label", "Network"}, {"label_subnet", "Subnet"}, {"label_universe", "Universe"}};
    for (const auto& [name, text] : captions) {
        auto* label = section->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QLatin1String(text));
    }
    EXPECT_EQ(artnet.networkBox()->objectName(), QStringLiteral("cb_network"));
    EXPECT_EQ(artnet.networkBox()->width(), 200);
    const auto entries = [&] {
        QStringList out;
        for (int i = 0; i < artnet.networkBox()->count(); ++i)
            out << artnet.networkBox()->itemText(i) + QLatin1Char('=') + artnet.networkBox()->itemData(i).toString();
        return out;
    };
    EXPECT_EQ(entries(), (QStringList{"(none)=", "LOOPBACK 127.0.0.1=127.0.0.1", "ETHERNET 192.0.2.77=192.0.2.77"}));
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 0) << "nothing stored";
    for (OV_CustomSpinBox* box : {artnet.subnetBox(), artnet.universeBox()}) {
        EXPECT_EQ(box->minimum(), 0.0f);
        EXPECT_EQ(box->maximum(), 15.0f);
        EXPECT_EQ(box->value(), 0.0f);
    }
    struct Receiver
    {
        QString networkIp;
        bool listening = false;
    };
    const auto receiver = [this] {
        Receiver r;
        manager->post([&r] { r = {ArtnetManager::instance().networkIp(), ArtnetManager::instance().isListening()}; },
                      true);
        return r;
    };

    dialog->show();
    dialog->showPage(LearnProtocol::Artnet);
    ASSERT_TRUE(test::spinUntil([&] { return artnet.networkBox()->isVisible(); }));
    // The operator picks the loopback interface.
    artnet.networkBox()->setCurrentIndex(1);
    EXPECT_EQ(currentSettings().artnetInput(), (Settings::ArtnetInput{true, "127.0.0.1", 0, 0, 0}));
    Receiver r = receiver();
    EXPECT_EQ(r.networkIp, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(r.listening);

    // Opening the list: the interfaces read again, the entry kept, and the
    // receiver set up for it again (closed meanwhile, it listens again).
    manager->post([] { ArtnetManager::instance().resetNetwork(); }, true);
    offered.insert(offered.begin(), {"WIFI 10.20.30.40", "10.20.30.40"});
    QTest::mousePress(artnet.networkBox(), Qt::LeftButton);
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : artnet.networkBox(),
                    Qt::Key_Escape);
    EXPECT_EQ(artnet.networkBox()->count(), 4);
    EXPECT_EQ(artnet.networkBox()->currentText(), QStringLiteral("LOOPBACK 127.0.0.1"));
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 2);
    r = receiver();
    EXPECT_EQ(r.networkIp, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(r.listening);

    // The interface gone: "(none)" shows, the stored address and the
    // receiver stay as they were.
    offered = {{"ETHERNET 192.0.2.77", "192.0.2.77"}};
    artnet.refreshNetworkList();
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 0);
    EXPECT_EQ(currentSettings().artnetInput().networkIp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(receiver().networkIp, QStringLiteral("127.0.0.1"));

    // Binding fails with no main window up: no box, the choice stays.
    std::vector<QString> boxes;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
        boxes.push_back(box.title);
        return false;
    });
    test::MessageCapture log;
    artnet.networkBox()->setCurrentIndex(1);
    ASSERT_TRUE(test::spinUntil([&] { return log.count("Art-Net input: cannot listen on 192.0.2.77") > 0; }));
    // What the failure posted to the GUI thread has run.
    manager->post([] {}, true);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 1);
    EXPECT_EQ(currentSettings().artnetInput().networkIp, QStringLiteral("192.0.2.77"));

    // "(none)": stored empty, the receiver closes.
    artnet.networkBox()->setCurrentIndex(0);
    EXPECT_FALSE(currentSettings().artnetInput().enabled);
    EXPECT_TRUE(currentSettings().artnetInput().networkIp.isEmpty());
    r = receiver();
    EXPECT_TRUE(r.networkIp.isEmpty());
    EXPECT_FALSE(r.listening);

    // Subnet and universe take 0 to 15 only, typed.
    dialog->activateWindow();
    ASSERT_TRUE(test::spinUntil([&] { return dialog->isActiveWindow(); }));
    for (OV_CustomSpinBox* box : {artnet.subnetBox(), artnet.universeBox()}) {
        box->setFocus();
        ASSERT_TRUE(test::spinUntil([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->value(), 12.0f);
        box->setFocus();
        ASSERT_TRUE(test::spinUntil([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("40"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_LE(box->value(), 15.0f);
    }
    const Settings::ArtnetInput stored = currentSettings().artnetInput();
    EXPECT_EQ(stored.subnet, int(artnet.subnetBox()->value()));
    EXPECT_EQ(stored.universe, int(artnet.universeBox()->value()));
    std::pair<int, int> subUni;
    manager->post([&subUni] { subUni = {ArtnetManager::instance().subnet(), ArtnetManager::instance().universe()}; },
                  true);
    EXPECT_EQ(subUni, std::make_pair(stored.subnet, stored.universe));
    setArtnetNetworkLister({});
}

// The machine's own list: each interface offered once, as its type and an
// IPv4 address of it, every one up and running.
TEST_P(BindingPagesTest, TheArtnetPageListsTheMachinesRunningInterfacesByTypeAndAddress)
{
    ArtnetInterface& artnet = dialog->artnetInterface();
    ASSERT_GE(artnet.networkBox()->count(), 1);
    EXPECT_EQ(artnet.networkBox()->itemText(0), QStringLiteral("(none)"));
    EXPECT_TRUE(artnet.networkBox()->itemData(0).toString().isEmpty());
    const QRegularExpression entry(QStringLiteral("^[A-Z0-9]+ (\\d+\\.\\d+\\.\\d+\\.\\d+)$"));
    QSet<QString> seen;
    for (int i = 1; i < artnet.networkBox()->count(); ++i) {
        const QString text = artnet.networkBox()->itemText(i);
        const QRegularExpressionMatch match = entry.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_EQ(match.captured(1), artnet.networkBox()->itemData(i).toString());
        bool running = false;
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry& address : iface.addressEntries())
                if (address.ip() == QHostAddress(match.captured(1)))
                    running = iface.flags().testFlag(QNetworkInterface::IsRunning);
        EXPECT_TRUE(running) << text.toStdString();
        EXPECT_FALSE(seen.contains(match.captured(1)));
        seen.insert(match.captured(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, BindingPagesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });

} // namespace pagestest
