// 10,000 session calls between two network sessions of this computer on
// one loopback port (what two instances of the program are): A calls a
// distributed function, B's network thread decodes each datagram, checks
// it and runs the function. Beside it, in the same run, the same datagrams
// sent by a plain socket and read by a plain QUdpSocket. Both go in bursts
// of 100 (what the socket buffer holds without loss), each read until the
// burst is in. The goal: the session within 2x of the plain read.

#include "app/sequences/netsession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

using namespace OV2;
using Clock = std::chrono::steady_clock;

constexpr int Calls = 10000;
constexpr int Burst = 100;

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    return probe.localPort();
}

// Reads until the count is reached, at most a second: a lost datagram ends
// the run.
template<class Count>
bool waitFor(Count&& count, long target)
{
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (count() < target) {
        if (Clock::now() > deadline)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

void BM_SessionCallsBetweenTwoInstances(benchmark::State& state)
{
    netsync::Config config;
    config.port = freePort();
    config.instanceId = QStringLiteral("A");
    NetSession a(config);
    config.instanceId = QStringLiteral("B");
    NetSession b(config);
    // B's calls wake the bench once the burst is in: the bench's thread
    // sleeps meanwhile, leaving the processors to the sessions.
    std::atomic<long> onB {0};
    std::atomic<long> awaited {0};
    std::mutex mutex;
    std::condition_variable arrived;
    auto callA = a.registerDistributedFunction(QStringLiteral("/setEditedSequence"), false, [](const NetSession::Args&) {});
    auto onCall = b.registerDistributedFunction(QStringLiteral("/setEditedSequence"), false, [&](const NetSession::Args&) {
        if (++onB == awaited.load()) {
            std::lock_guard<std::mutex> lock(mutex);
            arrived.notify_one();
        }
    });
    auto burstIn = [&](long target) {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(1), [&] { return onB.load() >= target; });
    };
    a.setSynchronizationEnabled(true);
    b.setSynchronizationEnabled(true);
    if (a.isPortInUse() || b.isPortInUse()) {
        state.SkipWithError("the two sessions cannot share the port");
        return;
    }

    // The plain side reads the datagrams a session sends, from its own port.
    netsync::Call call;
    call.key = netsync::makeFunctionKey(QStringLiteral("/setEditedSequence"));
    call.targetMicros = QDateTime::currentMSecsSinceEpoch() * 1000;
    call.args = {std::uint32_t(7)};
    const QByteArray datagram = netsync::encodeSigned(call, netsync::makeIdentifier(QStringLiteral("A")), {});
    QUdpSocket plain;
    plain.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QUdpSocket sender;
    sender.bind(QHostAddress(QHostAddress::LocalHost), 0);

    double sessionSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state) {
        const long before = onB;
        auto start = Clock::now();
        for (int first = 0; first < Calls; first += Burst) {
            awaited = before + first + Burst;
            for (int i = 0; i < Burst; ++i)
                (*callA)({std::uint32_t(7)});
            if (!burstIn(before + first + Burst)) {
                state.SkipWithError("session calls were lost");
                return;
            }
        }
        sessionSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        long read = 0;
        qint64 bytes = 0;
        start = Clock::now();
        for (int first = 0; first < Calls; first += Burst) {
            for (int i = 0; i < Burst; ++i)
                sender.writeDatagram(datagram, QHostAddress::LocalHost, plain.localPort());
            const bool in = waitFor(
                [&] {
                    while (plain.hasPendingDatagrams()) {
                        bytes += plain.receiveDatagram().data().size();
                        ++read;
                    }
                    return read;
                },
                first + Burst);
            if (!in) {
                state.SkipWithError("plain datagrams were lost");
                return;
            }
        }
        plainSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(bytes);
    }
    const double n = double(state.iterations());
    state.counters["session_ms"] = sessionSeconds / n * 1e3;
    state.counters["plain_read_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio_to_plain_read"] = sessionSeconds / plainSeconds;
    std::printf("10,000 session calls between two instances: session %.2f ms, plain read %.2f ms (ratio %.2f, goal 2)\n",
                sessionSeconds / n * 1e3, plainSeconds / n * 1e3, sessionSeconds / plainSeconds);
    a.setSynchronizationEnabled(false);
    b.setSynchronizationEnabled(false);
}
BENCHMARK(BM_SessionCallsBetweenTwoInstances)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
