// The controller monitor: a flood recorded on another thread reaches the GUI
// thread as one notice with the last message, each protocol's messages read
// as the dialogs show them, and the first message of a protocol is logged.

#include "app/controllermonitor.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <thread>

using namespace OV2;
using Protocol = ControllerMonitor::Protocol;

// The monitor is one object for the whole process, so counts are compared with the value read at
// the start and not with zero.
TEST(ControllerMonitor, AFloodFromAnotherThreadBringsOneNoticeWithTheLastMessage)
{
    ControllerMonitor& monitor = ControllerMonitor::instance();
    // Notices still queued from earlier tests are delivered before the spy starts to listen, or
    // they would be counted as part of this flood.
    QCoreApplication::processEvents();
    const quint64 before = monitor.last(Protocol::Osc).count;
    QSignalSpy received(&monitor, &ControllerMonitor::received);
    std::thread render([&] {
        ControllerMonitor::Message message;
        message.address = QStringLiteral("/fader1");
        for (int i = 1; i <= 10000; ++i) {
            // The last value is 10000 / 10000, exactly 1, which is why the description below ends
            // in 1.
            message.value = float(i) / 10000.0f;
            monitor.record(Protocol::Osc, message);
        }
    });
    // Joining handles no events on this thread, so no notice can be delivered until all 10000
    // messages are recorded.
    render.join();
    // The wait reports false if the notice arrived before it began, so the spy's list is checked
    // as well.
    ASSERT_TRUE(received.wait(30000) || !received.isEmpty());
    // Another round of events lets a surplus notice arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 1) << "the GUI thread was busy: one notice for the whole flood";
    EXPECT_EQ(received.at(0).at(0).value<Protocol>(), Protocol::Osc);
    const ControllerMonitor::Message last = monitor.last(Protocol::Osc);
    EXPECT_EQ(last.count, before + 10000);
    EXPECT_EQ(ControllerMonitor::describe(Protocol::Osc, last), "/fader1 1");

    // The next message brings a notice of its own.
    monitor.record(Protocol::Osc, last);
    // The delivered notice must not block later ones: a single message after the flood is
    // announced again.
    EXPECT_TRUE(received.wait(30000));
}

// The Art-Net channel is stored from zero and shown from one, so 11 reads as 12, while the MIDI
// channel is shown as stored. The counts are set because a message that has none describes as
// empty text.
TEST(ControllerMonitor, MessagesReadAsTheDialogsShowThem)
{
    ControllerMonitor::Message midi;
    midi.channel = 1;
    midi.control = 7;
    midi.value = 64;
    midi.count = 1;
    ControllerMonitor::Message osc;
    osc.address = QStringLiteral("/a/b");
    osc.value = 0.5f;
    osc.count = 3;
    ControllerMonitor::Message artnet;
    artnet.channel = 11;
    artnet.value = 255;
    artnet.count = 2;
    EXPECT_EQ(ControllerMonitor::describe(Protocol::Midi, midi), "Channel 1, note or control 7, value 64");
    EXPECT_EQ(ControllerMonitor::describe(Protocol::Osc, osc), "/a/b 0.5");
    EXPECT_EQ(ControllerMonitor::describe(Protocol::Artnet, artnet), "Channel 12, value 255");
    EXPECT_TRUE(ControllerMonitor::describe(Protocol::Osc, ControllerMonitor::Message()).isEmpty()) << "none yet";
}

TEST(ControllerMonitor, TheFirstMessageOfAProtocolIsLoggedOnce)
{
    ControllerMonitor& monitor = ControllerMonitor::instance();
    QCoreApplication::processEvents();
    // Whether a first message is still to come depends on what ran earlier in this process, so the
    // expected number of log lines is 1 or 0 accordingly.
    const bool first = monitor.last(Protocol::Artnet).count == 0;
    test::MessageCapture log;
    QSignalSpy received(&monitor, &ControllerMonitor::received);
    ControllerMonitor::Message message;
    message.channel = 0;
    message.value = 200;
    for (int i = 0; i < 2; ++i) {
        monitor.record(Protocol::Artnet, message);
        // Each message is waited for before the next is recorded, so the second one is handled
        // separately and could wrongly log again.
        ASSERT_TRUE(received.wait(30000));
    }
    EXPECT_EQ(log.count("First Art-Net message received: Channel 1, value 200"), first ? 1 : 0);
    // The shorter text also catches a second line that describes some other message.
    EXPECT_EQ(log.count("First Art-Net message received"), first ? 1 : 0);
}
