// Queued signals between two threads: 100,000 carrying an OV2::MediaID, an
// OV2::SceneID and a plain int, in the same run. A queued call copies each
// argument through its registered metatype; the identifiers are registered
// as movable 4-byte values, so carrying one costs about what an int costs.

#include "src/core/base/ids.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

constexpr int signalsPerRun = 100000;

class Sender : public QObject
{
    Q_OBJECT
signals:
    void plain(int value);
    void media(OV2::MediaID mediaId);
    void scene(OV2::SceneID sceneId);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    std::atomic<int> received{0};
    quint64 sum = 0;

public slots:
    void onPlain(int value) { take(quint32(value)); }
    void onMedia(OV2::MediaID mediaId) { take(mediaId.value()); }
    void onScene(OV2::SceneID sceneId) { take(sceneId.value()); }

private:
    void take(quint32 value)
    {
        sum += value;
        received.fetch_add(1, std::memory_order_release);
    }
};

// The receiver lives on a thread of its own with its event loop running.
struct Route
{
    Route()
    {
        thread.start();
        receiver = std::make_unique<Receiver>();
        receiver->moveToThread(&thread);
    }
    ~Route()
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    Sender sender;
    std::unique_ptr<Receiver> receiver;
};

template<class Signal, class Slot, class Make>
void runQueued(benchmark::State& state, Signal signal, Slot slot, Make make)
{
    Route route;
    QObject::connect(&route.sender, signal, route.receiver.get(), slot, Qt::QueuedConnection);
    for (auto _ : state) {
        route.receiver->received.store(0);
        for (int i = 0; i < signalsPerRun; ++i)
            (route.sender.*signal)(make(i));
        while (route.receiver->received.load(std::memory_order_acquire) < signalsPerRun)
            QThread::yieldCurrentThread();
    }
    state.SetItemsProcessed(state.iterations() * signalsPerRun);
}

void BM_QueuedInt(benchmark::State& state)
{
    runQueued(state, &Sender::plain, &Receiver::onPlain, [](int i) { return i + 1; });
}
BENCHMARK(BM_QueuedInt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueuedMediaID(benchmark::State& state)
{
    runQueued(state, &Sender::media, &Receiver::onMedia, [](int i) { return OV2::MediaID(quint32(i + 1)); });
}
BENCHMARK(BM_QueuedMediaID)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueuedSceneID(benchmark::State& state)
{
    runQueued(state, &Sender::scene, &Receiver::onScene, [](int i) { return OV2::SceneID(quint32(i + 1)); });
}
BENCHMARK(BM_QueuedSceneID)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<OV2::MediaID>("OV2::MediaID");
    qRegisterMetaType<OV2::SceneID>("OV2::SceneID");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "bench_queuedidentifiers.moc"
