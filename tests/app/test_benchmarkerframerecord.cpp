// The render worker's frame times reach the benchmark files while the frame
// record is installed, and stop once it is removed.
#include "app/benchmarkerframerecord.h"

#include "src/core/glmanager.h"
#include "src/core/glworker.h"

#include "support/testsupport.h"
#include "support_benchmarker.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

using OV2::GLManager;
using OV2::GLWorker;

TEST(BenchmarkerFrameRecord, FrameTimesReachTheRecordUntilItIsRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto benchmarker = OV2::test::makeBenchmarker({"Orvane", "--benchmark=" + dir.path()});
    ASSERT_TRUE(benchmarker->enabled());

    // A static can be used by the render step below without a capture. It keeps its value if the
    // test runs again in the same process, hence the reset on the next line.
    static std::atomic<int> frames{0};
    frames = 0;
    // The steps are set through static functions and outlive this manager, so they are kept here
    // and put back once the manager is gone.
    const GLWorker::RenderSteps previous = GLWorker::renderSteps();
    GLWorker::RenderSteps steps;
    steps.renderScenes = [](GLManager&) { ++frames; };
    // An animation: frames keep coming without requests.
    steps.moving = [](GLManager&) { return true; };
    GLWorker::setRenderSteps(steps);
    auto manager = std::make_unique<GLManager>();
    std::atomic<bool> ready{false};
    ASSERT_TRUE(manager->initializeGL([&] { ready = true; }));
    // Initialization reports through a callback, so the test waits for the flag before it installs
    // the record and lets frames start.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return ready.load(); }));

    OV2::installFrameRecord(benchmarker.get());
    manager->setRenderingEnabled(true);
    // An interval needs two frames to lie between, so several are awaited before the record is
    // removed.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return frames.load() >= 6; }));
    // The removal comes before the first write, so that file holds the final set of samples and
    // can be compared with the second one.
    OV2::installFrameRecord(nullptr);
    ASSERT_EQ(benchmarker->writeResults(), 1);
    const QJsonObject written = OV2::test::readJson(dir.filePath(OV2::frameRecordName + ".json"));
    // Frames rendered after the removal add nothing.
    const int removedAt = frames.load();
    // Waiting for four more frames proves that rendering went on without the record. If the count
    // was 9 at the removal, the test goes on at 13.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return frames.load() >= removedAt + 4; }));
    manager->setRenderingEnabled(false);
    manager.reset();
    GLWorker::setRenderSteps(previous);
    ASSERT_EQ(benchmarker->writeResults(), 1);
    const QJsonObject later = OV2::test::readJson(dir.filePath(OV2::frameRecordName + ".json"));
    // Both writes must hold the same number of records, since frames rendered between them had
    // nowhere to go.
    EXPECT_EQ(later.value("records").toArray().size(), written.value("records").toArray().size());

    // Keys are gathered over all records, so the check holds even if a single frame lacks one of
    // the three times.
    QSet<QString> keys;
    for (const QJsonValue& record : written.value("records").toArray())
        for (const QString& key : record.toObject().keys())
            keys.insert(key);
    for (const char* key : {"cpu_time_msec", "gpu_time_msec", "render_interval_msec"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(keys.contains(key));
        const QJsonObject stats = written.value("post_records_results").toObject().value(key).toObject();
        // The fallback of -1 makes a missing minimum fail here, where the usual fallback of 0
        // would pass.
        EXPECT_GE(stats.value("min").toDouble(-1.0), 0.0);
        EXPECT_GE(stats.value("max").toDouble(), stats.value("mean").toDouble());
    }
    const QJsonObject interval =
        written.value("post_records_results").toObject().value("render_interval_msec").toObject();
    EXPECT_GT(interval.value("mean").toDouble(), 0.0) << "frames follow one another in time";
}
