// One computer of a network session on a real network (sessionhosts.py
// starts one in each network namespace). It reads commands on its standard
// input, one a line, and writes what happens on its standard output, one
// event a line; it ends when its input ends. Every role first says
// "ready <keyed window in s> <most computers of a session>".
//
//   sessionhost member    the program's own session (NetSynchronizer, set up
//                         from the settings as the session dialog leaves them)
//     join <address> [key]   sets the interface and the key, switches on (a
//                            join again is a restart of the program's session)
//     call <n>               calls "/setEditedSequence" with n
//   events: id <instance>, on, off, needs-key, port-in-use, list <ids>,
//           removed <id>, ran <n>, dropped <count>, log <message>
//
//   sessionhost outsider  anyone else on that network, without the session
//                         (or with its key, when given it)
//     listen <broadcast> <port>   records every datagram of the others
//     replay <index>              sends a recorded datagram again, unchanged
//     send <form> <sender> <name> <argument>...
//         form: plain (no sender), nokey (a sender, no code) or key=<text>
//         (a code and a fresh counter); arguments: id=<text>, bool=<0|1>,
//         u32=<n>
//   events: listening, heard <index> <name> <target micros> <from address>,
//           sent, log <message>

#include "app/Help/ov_helperfunction.h"
#include "app/sequences/netsynchronizer.h"
#include "app/settings.h"
#include "netsync/datagram.h"

#include <QApplication>
#include <QDateTime>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

// Lines come from the GUI and network threads and from Qt's messages.
void say(const QString& line)
{
    static std::mutex mutex;
    QString text = line;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = text.toUtf8() + '\n';
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void forwardMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    say(QStringLiteral("log ") + message);
}

std::int64_t nowMicros() { return QDateTime::currentMSecsSinceEpoch() * 1000; }

class Member : public QObject
{
public:
    Member() { startTimer(10); }
    ~Member() override { leave(); }

    void command(const QStringList& words)
    {
        if (words.value(0) == QLatin1String("join") && words.size() >= 2)
            join(words[1], words.value(2));
        else if (words.value(0) == QLatin1String("call") && words.size() == 2 && m_call)
            m_call->call({std::uint32_t(words[1].toUInt())});
        else
            say(QStringLiteral("log unknown command: ") + words.join(QLatin1Char(' ')));
    }

private:
    void join(const QString& address, const QString& key)
    {
        leave();
        QSettings& store = currentSettings().store();
        store.setValue(QLatin1String(NetSynchronizer::interfaceKey), address);
        store.setValue(QLatin1String(NetSynchronizer::sessionKeyKey), key);
        m_sync = std::make_unique<NetSynchronizer>();
        NetSession& session = m_sync->session();
        auto ran = [](const NetSession::Args& args) {
            if (const auto* n = netsync::argumentAs<std::uint32_t>(args, 0))
                say(QStringLiteral("ran %1").arg(*n));
        };
        m_call = session.registerDistributedFunction(QStringLiteral("/setEditedSequence"), false, ran);
        connect(&session, &NetSession::numberOfComputersInSessionChanged, this, [&session] {
            QStringList ids = session.computersInSession();
            ids.sort();
            say(QStringLiteral("list ") + ids.join(QLatin1Char(' ')));
        });
        connect(&session, &NetSession::computerRemovedFromSession, this,
                [](const QString& id) { say(QStringLiteral("removed ") + id); });
        connect(&session, &NetSession::synchronizationToggled, this,
                [](bool on) { say(on ? QStringLiteral("on") : QStringLiteral("off")); });
        connect(&session, &NetSession::sessionKeyRequired, this, [] { say(QStringLiteral("needs-key")); });
        connect(&session, &NetSession::failedToBindToPort, this, [] { say(QStringLiteral("port-in-use")); });
        say(QStringLiteral("id ") + session.instanceId());
        m_dropped = 0;
        say(QStringLiteral("dropped 0"));
        m_sync->setSynchronizationEnabled(true);
    }

    // Quietly: what this computer's own leave does to its list is not news.
    void leave()
    {
        if (!m_sync)
            return;
        disconnect(&m_sync->session(), nullptr, this, nullptr);
        m_call.reset();
        m_sync.reset();
    }

    // The refusals as they are counted.
    void timerEvent(QTimerEvent*) override
    {
        const int dropped = m_sync ? m_sync->session().synchronizer().droppedCount() : 0;
        if (dropped != m_dropped) {
            m_dropped = dropped;
            say(QStringLiteral("dropped %1").arg(dropped));
        }
    }

    std::unique_ptr<NetSynchronizer> m_sync;
    std::unique_ptr<NetSession::DistributedFunction> m_call;
    int m_dropped = 0;
};

class Outsider : public QObject
{
public:
    void command(const QStringList& words)
    {
        if (words.value(0) == QLatin1String("listen") && words.size() == 3)
            listen(QHostAddress(words[1]), quint16(words[2].toUInt()));
        else if (words.value(0) == QLatin1String("replay") && words.size() == 2
                 && words[1].toInt() < int(m_heard.size()))
            emitDatagram(m_heard[std::size_t(words[1].toInt())]);
        else if (words.value(0) == QLatin1String("send") && words.size() >= 4)
            send(words[1], words[2], words[3], words.mid(4));
        else
            say(QStringLiteral("log unknown command: ") + words.join(QLatin1Char(' ')));
    }

private:
    void listen(const QHostAddress& broadcast, quint16 port)
    {
        m_broadcast = broadcast;
        m_port = port;
        m_own = QNetworkInterface::allAddresses();
        if (!m_ear.bind(QHostAddress(QHostAddress::AnyIPv4), port,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
            say(QStringLiteral("log cannot listen: ") + m_ear.errorString());
            return;
        }
        connect(&m_ear, &QUdpSocket::readyRead, this, [this] {
            while (m_ear.hasPendingDatagrams()) {
                const QNetworkDatagram d = m_ear.receiveDatagram();
                const QByteArray bytes = d.data();
                if (m_own.contains(d.senderAddress()) || bytes.size() < 72)
                    continue;
                netsync::FunctionKey name;
                std::memcpy(name.data(), bytes.constData(), name.size());
                std::int64_t micros = 0;
                for (int i = 0; i < 8; ++i)
                    micros |= std::int64_t(static_cast<unsigned char>(bytes[64 + i])) << (8 * i);
                say(QStringLiteral("heard %1 %2 %3 %4")
                        .arg(m_heard.size())
                        .arg(netsync::keyToString(name))
                        .arg(micros)
                        .arg(d.senderAddress().toString()));
                m_heard.push_back(bytes);
            }
        });
        say(QStringLiteral("listening"));
    }

    void send(const QString& form, const QString& sender, const QString& name, const QStringList& arguments)
    {
        netsync::Call call;
        call.key = netsync::makeFunctionKey(name);
        call.targetMicros = nowMicros() + 1000;
        for (const QString& a : arguments) {
            const QString value = a.section(QLatin1Char('='), 1);
            if (a.startsWith(QLatin1String("id=")))
                call.args.push_back(netsync::makeIdentifier(value));
            else if (a.startsWith(QLatin1String("bool=")))
                call.args.push_back(value == QLatin1String("1"));
            else if (a.startsWith(QLatin1String("u32=")))
                call.args.push_back(std::uint32_t(value.toUInt()));
        }
        const netsync::Identifier id = netsync::makeIdentifier(sender);
        // A counter as fresh as a real sender's: above every one it sent.
        m_counter = std::max(m_counter + 1, std::uint64_t(nowMicros()));
        if (form == QLatin1String("plain"))
            emitDatagram(netsync::encode(call));
        else if (form == QLatin1String("nokey"))
            emitDatagram(netsync::encodeSigned(call, id, {}));
        else if (form.startsWith(QLatin1String("key=")))
            emitDatagram(netsync::encodeSigned(call, id, form.mid(4).toUtf8(), m_counter));
        else
            say(QStringLiteral("log unknown form: ") + form);
    }

    void emitDatagram(const QByteArray& datagram)
    {
        if (m_mouth.writeDatagram(datagram, m_broadcast, m_port) == datagram.size())
            say(QStringLiteral("sent"));
        else
            say(QStringLiteral("log cannot send: ") + m_mouth.errorString());
    }

    QUdpSocket m_ear;
    QUdpSocket m_mouth;
    QHostAddress m_broadcast;
    quint16 m_port = 0;
    QList<QHostAddress> m_own;
    std::vector<QByteArray> m_heard;
    std::uint64_t m_counter = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // No screen in a network namespace, and none needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(forwardMessage);
    const QString role = app.arguments().value(1);
    std::unique_ptr<Member> member;
    std::unique_ptr<Outsider> outsider;
    std::function<void(const QStringList&)> command;
    if (role == QLatin1String("member")) {
        member = std::make_unique<Member>();
        command = [&](const QStringList& words) { member->command(words); };
    } else if (role == QLatin1String("outsider")) {
        outsider = std::make_unique<Outsider>();
        command = [&](const QStringList& words) { outsider->command(words); };
    } else {
        std::fprintf(stderr, "usage: sessionhost member|outsider\n");
        return 2;
    }
    // The commands are read on a thread of their own and run on this one.
    std::thread reader([&app, &command] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!words.isEmpty())
                QMetaObject::invokeMethod(&app, [&command, words] { command(words); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    // How long a keyed datagram stays fresh, and how many computers a
    // session lists: what the test's waits and floods are measured by.
    say(QStringLiteral("ready %1 %2")
            .arg(std::chrono::seconds(netsync::keyedWindow).count())
            .arg(NetSession::maxComputers));
    const int rc = app.exec();
    member.reset();
    outsider.reset();
    reader.join();
    return rc;
}
