// The audio analysis on one minute of 48 kHz stereo sound (a bass tone, a
// mid tone and noise), down-mixed and fed in 1024-frame device callbacks
// with the three bands and the spectrum running. Reported: the real-time
// factor, the cost of one callback beside the callback period, the heap
// allocations per callback (operator new is counted in this program), and
// the ratio to the bare FFTW transforms of the same windows in the same run.

#include "app/sequences/audioanalysis.h"
#include "app/sequences/audiobackend.h"
#include "app/sequences/audiofft.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {
std::atomic<long long> g_allocations{0};
constexpr int Rate = 48000;
constexpr int Seconds = 60;
constexpr int Block = 1024;
} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

std::vector<float> minuteOfStereo()
{
    std::vector<float> out(std::size_t(Rate) * Seconds * 2);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        const double t = double(i) / Rate;
        const float s = float(0.5 * std::sin(2 * M_PI * 80 * t) + 0.3 * std::sin(2 * M_PI * 1200 * t)) + noise(random);
        out[2 * i] = s;
        out[2 * i + 1] = s * 0.9f;
    }
    return out;
}

void BM_AudioAnalysisMinute(benchmark::State& state)
{
    static const std::vector<float> stereo = minuteOfStereo();
    const std::size_t frames = stereo.size() / 2;
    const std::size_t blocks = frames / Block;
    auto backend = OV2::AudioBackend::createNull();
    OV2::AudioAnalysis analysis(nullptr, backend.get());
    analysis.setActivated(true);
    analysis.openAudioAnalysisSettingsDialog(QPoint());
    std::array<float, Block> mono{};

    OV2::AudioFFT fft;
    fft.init(1024);
    std::array<float, 1024> window{};
    for (int i = 0; i < 1024; ++i)
        window[std::size_t(i)] = float(0.5 * (1.0 - std::cos(2.0 * M_PI * i / 1023.0)));
    std::array<float, 1024> in{};
    std::array<float, 513> re{}, im{};

    double analysisSeconds = 0.0;
    double bareSeconds = 0.0;
    long long allocations = 0;
    long long callbacks = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t b = 0; b < blocks; ++b) {
            const float* s = stereo.data() + b * Block * 2;
            for (int i = 0; i < Block; ++i)
                mono[std::size_t(i)] = (s[2 * i] + s[2 * i + 1]) * 0.5f;
            analysis.feedAudio(mono.data(), Block);
        }
        const auto middle = std::chrono::steady_clock::now();
        allocations += g_allocations.load() - before;
        callbacks += static_cast<long long>(blocks);
        // The baseline: the same number of windowed transforms, nothing else.
        for (std::size_t b = 0; b < blocks; ++b) {
            const float* s = stereo.data() + b * Block * 2;
            for (int i = 0; i < Block; ++i)
                in[std::size_t(i)] = (s[2 * i] + s[2 * i + 1]) * 0.5f * window[std::size_t(i)];
            fft.fft(in.data(), re.data(), im.data());
            benchmark::DoNotOptimize(re.data());
        }
        const auto end = std::chrono::steady_clock::now();
        analysisSeconds += std::chrono::duration<double>(middle - start).count();
        bareSeconds += std::chrono::duration<double>(end - middle).count();
        QCoreApplication::processEvents();
    }
    const double iterations = double(state.iterations());
    const double perRun = analysisSeconds / iterations;
    state.counters["realtime_factor"] = double(Seconds) / perRun;
    state.counters["callback_us"] = perRun / double(blocks) * 1e6;
    state.counters["callback_period_us"] = double(Block) / Rate * 1e6;
    state.counters["ratio_to_bare_fft"] = analysisSeconds / bareSeconds;
    state.counters["allocations_per_callback"] = double(allocations) / double(callbacks);
    analysis.setActivated(false);
}
BENCHMARK(BM_AudioAnalysisMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The spectrum runs while its settings dialog is shown: a widget, so
    // the program is a widget application.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
