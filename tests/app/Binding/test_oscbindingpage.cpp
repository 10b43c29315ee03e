// The bindings dialog's OSC page as its slots reach it: its learn switch,
// its folding sections, its delete-all question, its form and Escape, and
// the operator's edits of the ports, the feedback address and the switch,
// which reach the stored settings and the OSC manager, and its help link.

#include "support_bindingpagefixture.h"

#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/controllerstartup.h"
#include "app/oscsettings.h"
#include "support/freeport.h"
#include "support/urlrecorder.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QUdpSocket>

#include <sys/stat.h>


using namespace OV2;

namespace oscpagetest {

class OscBindingPageTest : public test::BindingPageFixture
{
};

TEST_P(OscBindingPageTest, ItsLearnSwitchTurnsOscOnAloneAndItsButtonTurnsItOff)
{
    expectLearnSwitch(LearnProtocol::OSC, "toggleOscLearningMode");
}

TEST_P(OscBindingPageTest, TheSettingsAndControlsSectionsFoldAndUnfoldByTheirTitleBars)
{
    expectSectionsFold(LearnProtocol::OSC, {"widget_titleBarSettings", "widget_titleBarControls", "hideOrShowSettings",
                                            "hideOrShowControls"});
}

TEST_P(OscBindingPageTest, ItsResetSlotAsksBeforeDeletingTheOscAssignments)
{
    expectResetAsks(LearnProtocol::OSC, "onResetClicked", "OSC");
}

TEST_P(OscBindingPageTest, TheSettingsSlotsReachTheSettingsTheyName)
{
    // OSC: the ports and the switch reach the page's fields and the stored
    // settings; a port equal to the other field's is refused.
    OscInterface& osc = dialog->oscInterface();
    ASSERT_TRUE(invoke(&osc, "onInputPortChanged", 8123));
    EXPECT_EQ(OscSettings::read(currentSettings()).inputPort, 8123);
    osc.outputPortBox()->setValue(8124);
    EXPECT_EQ(OscSettings::read(currentSettings()).outputPort, 8124);
    ASSERT_TRUE(invoke(&osc, "onOutputPortChanged", int(osc.inputPortBox()->value())));
    EXPECT_NE(osc.outputPortBox()->value(), osc.inputPortBox()->value());
    EXPECT_NE(OscSettings::read(currentSettings()).outputPort, OscSettings::read(currentSettings()).inputPort);
    osc.outputAddressEdit()->setText(QStringLiteral("10.1.2.3"));
    ASSERT_TRUE(invoke(&osc, "onOutputIpAddressChanged"));
    EXPECT_EQ(OscSettings::read(currentSettings()).outputIp, QStringLiteral("10.1.2.3"));
    ASSERT_TRUE(invoke(&osc, "on_pb_OSCActivate_toggled", true));
    EXPECT_TRUE(OscSettings::read(currentSettings()).enabled);
    EXPECT_EQ(osc.activateButton()->text(), QStringLiteral("OSC Control ON"));
    ASSERT_TRUE(invoke(&osc, "on_pb_OSCActivate_toggled", false));
    EXPECT_FALSE(OscSettings::read(currentSettings()).enabled);
    EXPECT_EQ(osc.activateButton()->text(), QStringLiteral("OSC Control OFF"));
}

TEST_P(OscBindingPageTest, ItHasItsFormAndItsRowLinesUpWithItsTableHeader)
{
    expectForm(LearnProtocol::OSC, {"OSC learning mode", "label_assignments", {"Command", "Control", "Settings"}});
}

TEST_P(OscBindingPageTest, EscapeClosesTheDialogOtherKeysStopAtThePage)
{
    expectEscapeCloses(LearnProtocol::OSC);
}

// What the operator changes in the OSC settings reaches the stored settings
// through the page's slots: the ports, a port equal to the other refused and
// stepped past.
TEST_P(OscBindingPageTest, TheOperatorsSettingsEditsGoThroughThePage)
{
    OscInterface& osc = dialog->oscInterface();
    osc.outputPortBox()->setValue(8201);
    osc.inputPortBox()->setValue(8200);
    EXPECT_EQ(OscSettings::read(currentSettings()).inputPort, 8200);
    EXPECT_EQ(OscSettings::read(currentSettings()).outputPort, 8201);
    osc.inputPortBox()->setValue(8201);
    EXPECT_EQ(osc.inputPortBox()->value(), 8202) << "refused, stepped past the other port";
    EXPECT_EQ(OscSettings::read(currentSettings()).inputPort, 8202);
}

// The OSC page's settings section as it is drawn: the switch, the ports, the
// feedback address and the note on the port range, at a first start (of the
// four keys only the feedback address is written) and with stored values,
// which reach the OSC manager: a real peer's message arrives at the stored
// port.
TEST_P(OscBindingPageTest, TheOscSettingsShowWhatIsStoredAndTheManagerListensAsStored)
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
    const quint64 before = received().count;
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
    EXPECT_FALSE(OscSettings::read(currentSettings()).enabled);
    s = oscState();
    EXPECT_FALSE(s.enabled);
    EXPECT_FALSE(s.listening);
    // And on again: the socket is bound to the current input port again.
    osc->activateButton()->click();
    EXPECT_TRUE(OscSettings::read(currentSettings()).enabled);
    s = oscState();
    EXPECT_TRUE(s.listening);
    EXPECT_EQ(s.boundPort, port);

    // Stored ports equal to the fields' start, or out of the range: what
    // the page shows is stored, though no field changed.
    const struct
    {
        int storedIn, storedOut, shownIn, shownOut;
    } starts[] = {{OscSettings::portMin, OscSettings::portMin, OscSettings::portMin, OscSettings::portMin + 1},
                  {100, OscSettings::portMin + 1, OscSettings::portMin, OscSettings::portMin + 1}};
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

// A page made again over the settings its first making stored (every start
// of the program after the first) writes nothing: each write of the store
// rewrites and syncs the whole file on the GUI thread during the start.
TEST_P(OscBindingPageTest, ThePageMadeOverWhatItStoredLeavesTheSettingsFileAlone)
{
    ASSERT_TRUE(store().contains(QStringLiteral("osc/outputIp")));
    store().setValue(QStringLiteral("osc/outputIp"), QStringLiteral("10.1.2.3"));
    const auto fileIdentity = [] {
        store().sync();
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(store().fileName()).constData(), &info), 0);
        return info.st_ino;
    };
    const ino_t before = fileIdentity();
    remakeDialog();
    EXPECT_EQ(dialog->oscInterface().outputAddressEdit()->text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(oscState().outputIp, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(fileIdentity(), before);
}

// Ports typed or stepped onto the other field's value are refused with the
// "Invalid value" box and the field moves on (down from the top of the
// range); an address typed is stored and sent as it is.
TEST_P(OscBindingPageTest, TheOscPagesFieldsRefuseEqualPortsAndSendWhatTheyAccept)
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
        const OscSettings stored = OscSettings::read(currentSettings());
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

// An incoming port that another program holds: OSC switched on there, or
// moved there while on, brings the "OSC Error" box with the port and the
// socket's reason; on a free port the manager listens and no box comes.
TEST_P(OscBindingPageTest, AnIncomingPortAnotherProgramHoldsIsReportedInABox)
{
    std::vector<DialogChoiceParameters> boxes;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
        boxes.push_back(box);
        return false;
    });
    // What the page asked the render side has come back to this thread.
    const auto answered = [this] {
        bool back = false;
        manager->post([&back] { GLManager::postToGui([&back] { back = true; }); }, true);
        return test::spinUntil([&] { return back; });
    };
    OscInterface& osc = dialog->oscInterface();
    const test::HeldOscPort port;
    ASSERT_TRUE(port.ok);
    const quint16 held = port.held;
    const quint16 free = port.free;

    struct Case
    {
        const char* what;
        quint16 portBefore; // the input port before OSC is switched on
        quint16 portAfter;  // where the port moves while on; 0: it stays
        bool reported;
    };
    const Case cases[] = {
        {"switched on at a free port", free, 0, false},
        {"switched on at the held port", held, 0, true},
        {"moved onto the held port while on", free, held, true},
        {"moved off it to a free port", held, free, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (osc.activateButton()->isChecked())
            osc.activateButton()->click();
        osc.inputPortBox()->setValue(float(c.portBefore));
        ASSERT_TRUE(answered());
        boxes.clear();
        osc.activateButton()->click();
        ASSERT_TRUE(osc.activateButton()->isChecked());
        if (c.portAfter != 0) {
            ASSERT_TRUE(answered());
            boxes.clear();
            osc.inputPortBox()->setValue(float(c.portAfter));
        }
        ASSERT_TRUE(answered());
        const int port = c.portAfter != 0 ? c.portAfter : c.portBefore;
        const test::OscManagerState s = oscState();
        EXPECT_EQ(s.inputPort, port);
        EXPECT_EQ(s.listening, !c.reported);
        ASSERT_EQ(boxes.size(), c.reported ? 1u : 0u);
        if (!c.reported)
            continue;
        EXPECT_EQ(boxes[0].title, QStringLiteral("OSC Error"));
        const QString start = QStringLiteral("OSC messages cannot be received on port %1.\nError: ").arg(port);
        EXPECT_TRUE(boxes[0].text.startsWith(start)) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral(".\nPlease choose another incoming port.")));
        // The socket's own reason stands between the two.
        EXPECT_GT(boxes[0].text.size(), start.size() + QStringLiteral(".\nPlease choose another incoming port.").size());
        EXPECT_EQ(boxes[0].middleButtonText, QStringLiteral("Ok"));
    }
    // Switched off, nothing is reported.
    osc.activateButton()->click();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(oscState().enabled);
}

// The help centre's link under the OSC table and the page's tutorial slot
// open the deployment's OSC page through the browser service; without an
// address set, nothing opens.
TEST_P(OscBindingPageTest, TheOscHelpLinkOpensTheConfiguredPageInTheBrowser)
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

INSTANTIATE_TEST_SUITE_P(Threads, OscBindingPageTest, ::testing::Values(false, true), test::pageThreadingName);

} // namespace oscpagetest
