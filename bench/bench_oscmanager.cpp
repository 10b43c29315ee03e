// 10,000 OSC messages on loopback to 200 bound addresses: the OSC manager
// reads, decodes, matches each to its input and pushes the value to the
// input's client; beside it, in the same run, the same datagrams read by a
// plain QUdpSocket. Both are sent in bursts of 100 (what the socket buffer
// holds without loss) and read until the burst is in; the sending is the
// same on both sides. The goal: the manager within 2x of the plain read.

#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/oscpacket.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace OV2;

constexpr int Messages = 10000;
constexpr int Addresses = 200;
constexpr int Burst = 100;

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

std::vector<QByteArray> datagrams()
{
    std::vector<QByteArray> out;
    out.reserve(Messages);
    for (int i = 0; i < Messages; ++i)
        out.push_back(OSCPacket::floatMessage(QStringLiteral("/bench/fader/%1").arg(i % Addresses),
                                              float(i % 128) / 127.0f));
    return out;
}

// Sends the bursts to `port`; `readBurst` reads until the burst is in.
template<class Read>
double sendAndRead(QUdpSocket& sender, quint16 port, const std::vector<QByteArray>& packets, Read&& readBurst)
{
    const auto start = std::chrono::steady_clock::now();
    for (int first = 0; first < Messages; first += Burst) {
        for (int i = first; i < first + Burst; ++i)
            sender.writeDatagram(packets[size_t(i)], QHostAddress::LocalHost, port);
        readBurst(first + Burst);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OscMessagesToBoundAddresses(benchmark::State& state)
{
    const std::vector<QByteArray> packets = datagrams();
    QUdpSocket sender;

    // The manager with 200 bound float inputs, each with a counting client.
    OSCManager& osc = OSCManager::instance();
    RessourceManager ressources;
    long pushed = 0;
    std::vector<std::unique_ptr<RessourceClient>> clients;
    for (int a = 0; a < Addresses; ++a) {
        auto* input = new OSCFloatResource();
        const RessourceID id = ressources.addRessource(input, true);
        ressources.setOSCBinding(id, binding::OSC(QStringLiteral("/bench/fader/%1").arg(a)));
        osc.addActionInput(a + 1, input);
        clients.push_back(std::make_unique<RessourceClient>(RessourceClient::Float, [&pushed](const AnyValue&) { ++pushed; }));
        ressources.connect(id, clients.back().get(), false);
    }
    const quint16 oscPort = freePort();
    osc.setOutputPort(quint16(oscPort + 1));
    osc.setInputPort(oscPort);
    if (!osc.setEnabled(true)) {
        state.SkipWithError("the OSC manager cannot listen");
        return;
    }

    QUdpSocket plain;
    plain.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 plainPort = plain.localPort();

    // The socket's slot is private: it is called through the meta-object,
    // the method looked up once.
    const QMetaMethod readSlot = osc.metaObject()->method(osc.metaObject()->indexOfSlot("onReadyToRead()"));
    if (!readSlot.isValid()) {
        state.SkipWithError("the OSC manager has no onReadyToRead slot");
        return;
    }

    double managerSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state) {
        pushed = 0;
        managerSeconds += sendAndRead(sender, oscPort, packets, [&](long target) {
            while (pushed < target)
                readSlot.invoke(&osc, Qt::DirectConnection);
            // The GUI side of each delivery (the end of "being received").
            QCoreApplication::processEvents();
        });
        long read = 0;
        qint64 bytes = 0;
        plainSeconds += sendAndRead(sender, plainPort, packets, [&](long target) {
            while (read < target) {
                while (plain.hasPendingDatagrams()) {
                    bytes += plain.receiveDatagram().data().size();
                    ++read;
                }
            }
        });
        benchmark::DoNotOptimize(bytes);
    }
    const double n = double(state.iterations());
    state.counters["manager_ms"] = managerSeconds / n * 1e3;
    state.counters["plain_read_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio_to_plain_read"] = managerSeconds / plainSeconds;
    std::printf("10,000 OSC messages to 200 bound addresses: manager %.2f ms, plain read %.2f ms (ratio %.2f, goal 2)\n",
                managerSeconds / n * 1e3, plainSeconds / n * 1e3, managerSeconds / plainSeconds);

    osc.setEnabled(false);
}
BENCHMARK(BM_OscMessagesToBoundAddresses)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
