// The main window brings the controllers up: keys reach their bindings
// unless a text field (a widget or a QML text input) has the keyboard, the
// stored OSC settings listen at start-up, the fixed OSC addresses and the
// learnable controls' OSC commands answer oscsend, and the Controllers menu
// opens its three settings dialogs.

#include "app/Binding/bindingsdialog.h"
#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "app/Help/ov_helperfunction.h"
#include "app/artnetsettingsdialog.h"
#include "app/controllermonitor.h"
#include "app/controllerstartup.h"
#include "src/ressource/learnmodeswitch.h"
#include "app/controllersfabric.h"
#include "app/midisettingsdialog.h"
#include "app/oscsettings.h"
#include "app/oscsettingsdialog.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/startup.h"
#include "app/textinputwitness.h"
#include "src/core/glmanager.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/keyboardtoggleressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/ressourceclient.h"

#include "support/freeport.h"
#include "support/testsupport.h"
#include "support_mainwindowfixture.h"
#include "support_oscmanagerstate.h"
#include "support_storedkeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>
#include <optional>
#include <vector>

using namespace OV2;

namespace {

// A main window with the controllers' fabric, as main() makes it, and the
// OSC keys put back after.
class ControllerWindowTest : public test::MainWindowTest
{
protected:
    void SetUp() override
    {
        test::MainWindowTest::SetUp();
        m_oscKeys.emplace(std::initializer_list<const char*>{"osc/enabled", "osc/inputPort", "osc/outputPort",
                                                             "osc/outputIp", "osc/listenAddress"});
        installControllersFabric();
    }
    void TearDown() override
    {
        window.reset();
        controllersFabricInstance.reset();
        // A closed window left MIDI dropping messages.
        MidiManager::setClosing(false);
        m_oscKeys.reset();
        test::MainWindowTest::TearDown();
    }

    // OSC stored on, listening on a free port and answering on the next
    // one on loopback; 0 when no port is free.
    static int storeOscOnLoopback()
    {
        const int port = test::freeOscPort();
        if (port == 0)
            return 0;
        OscSettings stored;
        stored.enabled = true;
        stored.inputPort = port;
        stored.outputPort = port + 1;
        stored.outputIp = QStringLiteral("127.0.0.1");
        OscSettings::write(currentSettings(), stored);
        return port;
    }

    // The OSC manager's state on its thread.
    test::OscManagerState oscState() { return test::oscManagerState(*window->glManager()); }

    std::unique_ptr<MainWindow> window;

private:
    std::optional<test::StoredKeysCleared> m_oscKeys;
};

} // namespace

TEST_F(ControllerWindowTest, KeysReachTheirBindingsUnlessATextFieldHasTheKeyboard)
{
    window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(TextInputWitness::exists()) << "the window makes the witness in the fabric";

    KeyboardManager& keys = KeyboardManager::instance();
    KeyboardToggleRessource input;
    binding::Key held(static_cast<int>(Qt::Key_G));
    held.forceToggle = false;
    input.setBinding(held, [] {});
    ASSERT_TRUE(keys.addActionInput(9001, &input));
    std::vector<bool> pushed;
    RessourceClient client{RessourceClient::Bool, [&](const AnyValue& v) { pushed.push_back(anyCast<bool>(v)); }};
    input.addClient(&client);

    // A panel with a line edit, a button and a QML text input, in the window.
    QWidget panel(window.get(), Qt::Window);
    auto* field = new QLineEdit(&panel);
    auto* button = new QPushButton(QStringLiteral("Play"), &panel);
    button->move(0, 40);
    QTemporaryDir dir;
    const QString qml = dir.filePath(QStringLiteral("field.qml"));
    test::writeAll(qml, "import QtQuick 2.12\nItem { width: 120; height: 30\n"
                        "  TextInput { objectName: \"text\"; anchors.fill: parent; text: \"name\" }\n"
                        "  Item { objectName: \"plain\"; focus: false } }\n");
    auto* quick = new QQuickWidget(QUrl::fromLocalFile(qml), &panel);
    quick->move(0, 80);
    panel.resize(200, 140);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 30000));
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, 30000));

    const auto press = [&](QWidget* focus) {
        focus->setFocus();
        QCoreApplication::processEvents();
        pushed.clear();
        QTest::keyClick(focus, Qt::Key_G);
        return pushed;
    };
    EXPECT_TRUE(press(field).empty()) << "typing in a line edit";
    EXPECT_EQ(field->text(), QStringLiteral("g")) << "the field still gets the key";
    EXPECT_EQ(press(button), (std::vector<bool>{true, false}));

    ASSERT_NE(quick->rootObject(), nullptr);
    quick->setFocus();
    quick->rootObject()->findChild<QQuickItem*>(QStringLiteral("text"))->forceActiveFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(TextInputWitness::instance()->isTextInputActive());
    pushed.clear();
    QTest::keyClick(quick, Qt::Key_G);
    EXPECT_TRUE(pushed.empty()) << "typing in a QML text input";
    quick->rootObject()->findChild<QQuickItem*>(QStringLiteral("plain"))->forceActiveFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(TextInputWitness::instance()->isTextInputActive());
    EXPECT_EQ(press(button), (std::vector<bool>{true, false}));

    // A closing window handles no key.
    stopControllers();
    EXPECT_TRUE(press(button).empty());
    keys.forgetInput(&input);
    input.removeClient(&client);
}

TEST_F(ControllerWindowTest, TheStoredOscSettingsListenAtStartUp)
{
    const int port = storeOscOnLoopback();
    ASSERT_NE(port, 0);

    window = makeWindow();
    const test::OscManagerState s = oscState();
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.listening);
    EXPECT_EQ(s.inputPort, port);
    EXPECT_EQ(s.outputPort, port + 1);
    EXPECT_EQ(s.outputIp, QStringLiteral("127.0.0.1"));
    window.reset();

    // Off by default: nothing listens.
    test::store().remove(QStringLiteral("osc/enabled"));
    window = makeWindow();
    EXPECT_FALSE(oscState().listening);
}

TEST_F(ControllerWindowTest, TheFixedAddressesAndLearnableCommandsAnswerOscsend)
{
    const int port = storeOscOnLoopback();
    ASSERT_NE(port, 0);
    window = makeWindow();
    ASSERT_TRUE(oscState().listening);
    auto oscsend = [port](const char* address, const char* value) {
        return QProcess::execute(QStringLiteral("oscsend"), {QStringLiteral("localhost"), QString::number(port),
                                                             QLatin1String(address), QStringLiteral("f"),
                                                             QLatin1String(value)});
    };

    // The window's tempo, through the catalogue the start-up installed.
    SequenceDisplayer* displayer = window->sequenceDisplayer();
    ASSERT_NE(displayer, nullptr);
    ASSERT_EQ(oscsend("/tempo/bpm", "1"), 0);
    EXPECT_TRUE(test::spinUntil([&] { return displayer->bpm() == 999; })) << displayer->bpm();

    // A learnable control's command, at its path taken literally.
    // (The entry stays in the manager's catalogue for the process: it holds
    // what it writes.)
    auto values = std::make_shared<std::vector<float>>();
    addLearnableOscCommand(QStringLiteral("/master/opacity (2)/toggle"), QStringLiteral("Master / Opacity (2) / Toggle"),
                           [values](const QStringList&, float v) { values->push_back(v); },
                           [](float v) { return std::vector<OSCCatalogue::FeedbackArgs>{{"/master/opacity", v}}; });
    ASSERT_EQ(oscsend("/master/opacity (2)/toggle", "0.7"), 0);
    ASSERT_EQ(oscsend("/master/opacity 2/toggle", "0.3"), 0);
    ASSERT_EQ(oscsend("/master/opacity (2)/toggle", "0.2"), 0);
    EXPECT_TRUE(test::spinUntil([&] { return values->size() == 2; }));
    EXPECT_EQ(*values, (std::vector<float>{0.7f, 0.2f}));

    // A control's command goes with the control.
    auto control = std::make_unique<QObject>();
    auto hits = std::make_shared<int>(0);
    addLearnableOscCommand(QStringLiteral("/panel/button"), QStringLiteral("Panel / Button"),
                           [hits](const QStringList&, float) { ++*hits; }, {}, control.get());
    ASSERT_EQ(oscsend("/panel/button", "1"), 0);
    ASSERT_TRUE(test::spinUntil([&] { return *hits == 1; }));
    control.reset();
    ASSERT_EQ(oscsend("/panel/button", "1"), 0);
    // A later message that takes effect: the one before it has been read.
    ASSERT_EQ(oscsend("/tempo/bpm", "0"), 0);
    EXPECT_TRUE(test::spinUntil([&] { return displayer->bpm() == 20; }));
    EXPECT_EQ(*hits, 1);
}

TEST_F(ControllerWindowTest, TheToolsAndControlsMenusReachEverySettingsPageOfTheControlsWindow)
{
    window = makeWindow();
    auto texts = [this](const QString& title) {
        QStringList out;
        for (QAction* action : window->menuBar()->actions())
            if (action->text() == title && action->menu())
                for (QAction* entry : action->menu()->actions())
                    if (!entry->text().isEmpty())
                        out << entry->text();
        return out;
    };
    EXPECT_EQ(texts(QStringLiteral("Tools")).mid(0, 3),
              (QStringList{"MIDI Settings...", "OSC Settings...", "Art-Net Input Settings..."}));
    const QStringList controls = texts(QStringLiteral("&Controls"));
    for (const char* entry : {"Edit Keyboard Assignments", "Edit MIDI Assignments", "Edit OSC Assignments",
                              "Edit DMX Assignments"})
        EXPECT_TRUE(controls.contains(QLatin1String(entry))) << entry;
    // An Edit ... Assignments entry switches its protocol's learn mode.
    auto* editOsc = window->menuBar()->findChild<QAction*>(QStringLiteral("actionEditOscAssignments"));
    ASSERT_NE(editOsc, nullptr);
    editOsc->trigger();
    EXPECT_TRUE(LearnModeSwitch::osc().isLearningActive());
    EXPECT_TRUE(editOsc->isChecked());
    editOsc->trigger();
    EXPECT_FALSE(LearnModeSwitch::osc().isLearningActive());

    // Each settings entry shows its protocol's page of the Controls
    // window, with the settings on it; no window of their own.
    BindingsDialog* controlsWindow = bindingsDialog();
    ASSERT_NE(controlsWindow, nullptr);
    const struct
    {
        const char* action;
        LearnProtocol protocol;
        QWidget* settings;
    } rows[] = {
        {"actionMidiSettings", LearnProtocol::Midi, &controlsWindow->midiSettings()},
        {"actionOscSettings", LearnProtocol::OSC, controlsWindow->oscInterface().settingsPanel()},
        {"actionArtnetSettings", LearnProtocol::Artnet, controlsWindow->artnetInterface().settingsPanel()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        auto* action = window->menuBar()->findChild<QAction*>(QLatin1String(row.action));
        ASSERT_NE(action, nullptr);
        action->trigger();
        action->trigger();
        EXPECT_TRUE(controlsWindow->isVisible());
        EXPECT_EQ(controlsWindow->shownProtocol(), row.protocol);
        EXPECT_TRUE(test::spinUntil([&] { return row.settings->isVisible(); }));
        EXPECT_FALSE(row.settings->isWindow());
        // Escape closes it, as its title bar's close button does.
        QTest::keyClick(controlsWindow, Qt::Key_Escape);
        EXPECT_FALSE(controlsWindow->isVisible());
        action->trigger();
        ASSERT_TRUE(controlsWindow->isVisible());
        controlsWindow->titleBar()->closeButton()->click();
        EXPECT_FALSE(controlsWindow->isVisible());
    }
    EXPECT_TRUE(window->findChildren<QDialog*>(QStringLiteral("midiSettingsDialog")).isEmpty());
}
