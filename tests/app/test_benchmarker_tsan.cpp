// Benchmark samples recorded from several threads.
#include "app/benchmarker.h"

#include "support/testsupport.h"
#include "support_benchmarker.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using OV2::Benchmarker;

namespace {

using OV2::test::makeBenchmarker;
using OV2::test::readJson;

} // namespace

// Four threads append 2000 samples each to one record, so the written file must hold 4 * 2000 =
// 8000 of them. A lost append shows in the array size, and a damaged value shows in the mean.
TEST(Benchmarker, SamplesFromSeveralThreadsAreAllKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=" + dir.path()});
    benchmarker->createRecord("shared", {}, OV2::computeRecordsStatistics, 16); // grows while threads append
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                benchmarker->addTimestamp("shared", {{"thread", t}});
        });
    // The workers use the benchmarker by reference, and the results are written only after every
    // append has finished, so the count below is exact.
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_EQ(benchmarker->writeResults(), 1);
    const QJsonObject json = readJson(dir.filePath("shared.json"));
    EXPECT_EQ(json.value("records").toArray().size(), threads * perThread);
    // Each thread adds its own index equally often, so the mean is (0 + 1 + 2 + 3) / 4 = 1.5.
    EXPECT_DOUBLE_EQ(json.value("post_records_results").toObject().value("thread").toObject().value("mean").toDouble(), 1.5);
}
