// The OSC input's stored settings, read into their range with two
// different ports; the OSC settings dialog against the render side's OSC
// manager: what it refuses, what it stores and applies (ports swapped
// included), a port that another program holds, and a message sent by a
// real peer (oscsend) shown as the last one received.

#include "app/controllermonitor.h"
#include "app/controllerstartup.h"
#include "app/Help/ov_helperfunction.h"
#include "app/oscsettings.h"
#include "app/oscsettingsdialog.h"
#include "app/settings.h"
#include "src/ressource/oscmanager.h"

#include "support/glmanagerfixture.h"
#include "support/freeport.h"
#include "support/testsupport.h"
#include "support_oscmanagerstate.h"
#include "support_storedkeys.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QVariantMap>

#include <vector>

using namespace OV2;

namespace {

class OscSettingsTest : public test::GLManagerTest
{
protected:
    void TearDown() override
    {
        if (manager)
            manager->post([] { OSCManager::instance().setEnabled(false); }, true);
        test::GLManagerTest::TearDown();
    }

    test::OscManagerState state() { return test::oscManagerState(*manager); }

    // Applies what the dialog shows and waits for the render side's answer.
    static bool applied(OscSettingsDialog& dialog, bool* listening = nullptr)
    {
        QSignalSpy answered(&dialog, &OscSettingsDialog::applied);
        if (!dialog.apply())
            return false;
        if (!answered.wait(30000) && answered.isEmpty())
            return false;
        if (listening)
            *listening = answered.last().at(0).toBool();
        return true;
    }

private:
    test::StoredKeysCleared m_oscKeys{"osc/enabled", "osc/inputPort", "osc/outputPort", "osc/outputIp",
                                      "osc/listenAddress"};
};

} // namespace

TEST_P(OscSettingsTest, RefusesWhatCannotWorkAndAppliesWhatCan)
{
    const int in = test::freeOscPort();
    const int out = test::freeOscPort();
    ASSERT_TRUE(in && out);
    OscSettingsDialog dialog(manager.get());
    EXPECT_FALSE(dialog.enabledBox()->isChecked()) << "off by default";
    EXPECT_EQ(dialog.inputPortBox()->value(), 7000);
    EXPECT_EQ(dialog.outputPortBox()->value(), 7001);
    EXPECT_EQ(dialog.listenBox()->currentText(), "127.0.0.1");
    EXPECT_GE(dialog.listenBox()->findText("0.0.0.0"), 0) << "every interface is offered";
    EXPECT_EQ(dialog.inputPortBox()->minimum(), 7000);
    EXPECT_EQ(dialog.inputPortBox()->maximum(), 10000);
    EXPECT_FALSE(dialog.inputPortBox()->isEnabled()) << "the fields follow the switch";

    const struct
    {
        const char* what;
        int in;
        int out;
        const char* ip;
        const char* listen;
        const char* status;
    } refused[] = {
        {"the same port twice", in, in, "", "127.0.0.1", "The input port and the feedback port must differ."},
        {"a feedback name that is no address", in, out, "tablet", "127.0.0.1",
         "The feedback address must be an IP address, such as 192.168.1.20."},
        {"a listen address that is no IPv4 address", in, out, "", "::1",
         "Listen at an IPv4 address of this computer, 127.0.0.1 or 0.0.0.0."},
    };
    {
        // Switched on without applying: the cases below are applied one by one.
        QSignalBlocker block(dialog.enabledBox());
        dialog.enabledBox()->setChecked(true);
    }
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        {
            QSignalBlocker a(dialog.inputPortBox()), b(dialog.outputPortBox());
            dialog.inputPortBox()->setValue(c.in);
            dialog.outputPortBox()->setValue(c.out);
        }
        dialog.outputIpEdit()->setText(QLatin1String(c.ip));
        dialog.listenBox()->setCurrentText(QLatin1String(c.listen));
        EXPECT_FALSE(dialog.apply());
        EXPECT_EQ(dialog.status(), QLatin1String(c.status));
        EXPECT_FALSE(OscSettings::read(currentSettings()).enabled) << "nothing is stored";
    }

    dialog.listenBox()->setCurrentText("127.0.0.1");
    dialog.outputIpEdit()->setText("127.0.0.1");
    dialog.inputPortBox()->setValue(in);
    dialog.outputPortBox()->setValue(out);
    bool listening = false;
    ASSERT_TRUE(applied(dialog, &listening));
    EXPECT_TRUE(listening);
    EXPECT_EQ(dialog.status(), QStringLiteral("Listening at 127.0.0.1, port %1.").arg(in));
    const OscSettings stored = OscSettings::read(currentSettings());
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.inputPort, in);
    EXPECT_EQ(stored.outputPort, out);
    EXPECT_EQ(stored.outputIp, "127.0.0.1");
    test::OscManagerState s = state();
    EXPECT_TRUE(s.listening);
    EXPECT_EQ(s.inputPort, in);
    EXPECT_EQ(s.outputPort, out);
    EXPECT_EQ(s.outputIp, "127.0.0.1");

    // The two ports swap places (each was the other's a moment before).
    {
        QSignalBlocker a(dialog.inputPortBox()), b(dialog.outputPortBox());
        dialog.inputPortBox()->setValue(out);
        dialog.outputPortBox()->setValue(in);
    }
    ASSERT_TRUE(applied(dialog, &listening));
    s = state();
    EXPECT_EQ(s.inputPort, out);
    EXPECT_EQ(s.outputPort, in);
    EXPECT_TRUE(s.listening);

    // Off: nothing listens; a dialog opened later shows what is stored.
    dialog.enabledBox()->setChecked(false);
    EXPECT_FALSE(state().listening);
    EXPECT_EQ(dialog.status(), "OSC is off.");
    OscSettingsDialog again(manager.get());
    EXPECT_FALSE(again.enabledBox()->isChecked());
    EXPECT_EQ(again.inputPortBox()->value(), out);
    EXPECT_EQ(again.outputIpEdit()->text(), "127.0.0.1");
}

TEST_P(OscSettingsTest, AnEqualPortIsRefusedAndTheEditedFieldStepsAside)
{
    OscSettingsDialog dialog(nullptr);
    QSpinBox* input = dialog.inputPortBox();
    QSpinBox* output = dialog.outputPortBox();
    const QString invalid = QStringLiteral(
        "Invalid value: input and output OSC ports must have different values to avoid infinite feedback loops.");
    const struct
    {
        const char* what;
        QSpinBox* edited;
        int other;
        int shown;
    } cases[] = {
        {"the input made the output's", input, 8000, 8001},
        {"the output made the input's", output, 8500, 8501},
        {"at the top of the range", input, 10000, 9999},
        {"the output at the top", output, 10000, 9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSpinBox* other = c.edited == input ? output : input;
        // A fine edit takes an earlier notice away.
        c.edited->setValue(7500);
        other->setValue(c.other);
        ASSERT_EQ(dialog.notice(), QString());
        ASSERT_NE(c.edited->value(), c.other);
        c.edited->setValue(c.other);
        EXPECT_EQ(dialog.notice(), invalid);
        EXPECT_EQ(c.edited->value(), c.shown);
        EXPECT_EQ(other->value(), c.other);
        const OscSettings stored = OscSettings::read(currentSettings());
        EXPECT_NE(stored.inputPort, stored.outputPort);
        EXPECT_EQ((c.edited == input ? stored.inputPort : stored.outputPort), c.shown);
    }
    // Stored equal (an older version, a hand edit): shown apart.
    currentSettings().store().setValue(QStringLiteral("osc/inputPort"), 8000);
    currentSettings().store().setValue(QStringLiteral("osc/outputPort"), 8000);
    OscSettingsDialog again(nullptr);
    EXPECT_EQ(again.inputPortBox()->value(), 8000);
    EXPECT_EQ(again.outputPortBox()->value(), 8001);
}

TEST_P(OscSettingsTest, APortAnotherProgramHoldsIsReported)
{
    QUdpSocket holder;
    const int port = test::freeOscPort();
    ASSERT_TRUE(port && holder.bind(QHostAddress::LocalHost, quint16(port)));
    OscSettingsDialog dialog(manager.get());
    {
        QSignalBlocker block(dialog.inputPortBox());
        dialog.inputPortBox()->setValue(port);
    }
    {
        QSignalBlocker block(dialog.enabledBox());
        dialog.enabledBox()->setChecked(true);
    }
    bool listening = true;
    ASSERT_TRUE(applied(dialog, &listening));
    EXPECT_FALSE(listening);
    EXPECT_EQ(dialog.status(),
              QStringLiteral("Cannot listen at 127.0.0.1, port %1: another program may use it.").arg(port));
    EXPECT_FALSE(state().listening);
}

TEST_P(OscSettingsTest, AMessageFromARealPeerShowsAsTheLastOneReceived)
{
    const QString oscsend = QStandardPaths::findExecutable(QStringLiteral("oscsend"));
    ASSERT_FALSE(oscsend.isEmpty()) << "oscsend (liblo-tools) is one of the test peers";
    installControllerObservers(*manager);
    const int port = test::freeOscPort();
    ASSERT_NE(port, 0);
    OscSettingsDialog dialog(manager.get());
    {
        QSignalBlocker block(dialog.inputPortBox());
        dialog.inputPortBox()->setValue(port);
    }
    {
        QSignalBlocker block(dialog.enabledBox());
        dialog.enabledBox()->setChecked(true);
    }
    bool listening = false;
    ASSERT_TRUE(applied(dialog, &listening));
    ASSERT_TRUE(listening);

    const auto send = [&](const QStringList& message) {
        QProcess peer;
        peer.start(oscsend, QStringList{QStringLiteral("localhost"), QString::number(port)} + message);
        return peer.waitForFinished(30000) && peer.exitCode() == 0;
    };
    ASSERT_TRUE(send({"/a/b", "f", "0.5"}));
    EXPECT_TRUE(test::spinUntil([&] { return dialog.lastMessage() == QStringLiteral("/a/b 0.5"); }))
        << dialog.lastMessage().toStdString();
    ASSERT_TRUE(send({"/Fader1", "i", "5"}));
    EXPECT_TRUE(test::spinUntil([&] { return dialog.lastMessage() == QStringLiteral("/Fader1 5"); }))
        << dialog.lastMessage().toStdString();
    // A dialog opened later shows the same last message.
    OscSettingsDialog later(manager.get());
    EXPECT_EQ(later.lastMessage(), QStringLiteral("/Fader1 5"));
}

INSTANTIATE_TEST_SUITE_P(Threads, OscSettingsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

TEST(OscSettingsStore, AreReadIntoTheirRangeWithTwoDifferentPorts)
{
    const auto osc = [](bool on, int in, int out, const char* ip, const char* listen) {
        OscSettings input;
        input.enabled = on;
        input.inputPort = in;
        input.outputPort = out;
        input.outputIp = QLatin1String(ip);
        input.listenAddress = QLatin1String(listen);
        return input;
    };
    const struct
    {
        const char* what;
        QVariantMap stored;
        OscSettings expected;
    } cases[] = {
        {"nothing stored: off, 7000 and 7001, loopback, no feedback", {}, osc(false, 7000, 7001, "", "127.0.0.1")},
        {"what the dialog stores",
         {{"osc/enabled", "true"}, {"osc/inputPort", 8000}, {"osc/outputPort", 9000},
          {"osc/outputIp", " 192.168.1.20 "}, {"osc/listenAddress", "0.0.0.0"}},
         osc(true, 8000, 9000, "192.168.1.20", "0.0.0.0")},
        {"ports beyond the range are brought into it",
         {{"osc/inputPort", 80}, {"osc/outputPort", 65000}}, osc(false, 7000, 10000, "", "127.0.0.1")},
        {"equal ports: the feedback port moves beside the input",
         {{"osc/inputPort", 7500}, {"osc/outputPort", 7500}}, osc(false, 7500, 7501, "", "127.0.0.1")},
        {"equal ports at the top of the range",
         {{"osc/inputPort", 10000}, {"osc/outputPort", 10000}}, osc(false, 10000, 9999, "", "127.0.0.1")},
        {"text that is no number or address reads as the default",
         {{"osc/inputPort", "x"}, {"osc/outputIp", "tablet"}, {"osc/listenAddress", "10.2"}},
         osc(false, 7000, 7001, "", "127.0.0.1")},
    };
    test::StoredKeysCleared keys{OscSettings::enabledKey.name, OscSettings::inputPortKey.name,
                                 OscSettings::outputPortKey.name, OscSettings::outputIpKey.name,
                                 OscSettings::listenAddressKey.name};
    Settings& settings = currentSettings();
    EXPECT_EQ(OscSettings::read(settings), OscSettings()) << "the record's defaults are its keys'";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keys.clear();
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
            settings.store().setValue(it.key(), it.value());
        EXPECT_EQ(OscSettings::read(settings), c.expected);
    }
    // Written as read: the store never holds two equal ports.
    keys.clear();
    OscSettings::write(settings, osc(true, 7200, 7200, "10.0.0.3", "127.0.0.1"));
    EXPECT_EQ(settings.store().value("osc/outputPort").toInt(), 7201);
    EXPECT_EQ(OscSettings::read(settings), osc(true, 7200, 7201, "10.0.0.3", "127.0.0.1"));
}
