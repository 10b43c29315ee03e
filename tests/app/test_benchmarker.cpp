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
#include <cstddef>
#include <memory>
#include <vector>

using OV2::Benchmarker;

namespace {

using OV2::test::makeBenchmarker;
using OV2::test::readJson;

Benchmarker::Record sample(const QVariantMap& values)
{
    return Benchmarker::Record{0, values};
}

} // namespace

TEST(Benchmarker, ArgumentMatching)
{
    struct Case
    {
        QStringList arguments;
        QString folder;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"/usr/bin/Orvane"}, ""},
        {{"Orvane", "--benchmark="}, ""},
        {{"Orvane", "--benchmark=out"}, "out"},
        {{"Orvane", "project.ov", "--benchmark=/tmp/a b"}, "/tmp/a b"},
        {{"Orvane", "--benchmark=first", "--benchmark=second"}, "first"},
        {{"Orvane", "--benchmark=", "--benchmark=later"}, "later"},
        {{"Orvane", "x--benchmark=a"}, ""},
        {{"Orvane", "--Benchmark=a"}, ""},
        {{"--benchmark=self"}, "self"}, // the program path is scanned too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Benchmarker::folderFromArguments(c.arguments), c.folder) << c.arguments.join(' ').toStdString();
        auto benchmarker = makeBenchmarker(c.arguments);
        EXPECT_EQ(benchmarker->enabled(), !c.folder.isEmpty());
        EXPECT_EQ(benchmarker->folder(), c.folder);
        EXPECT_EQ(Benchmarker::active(), c.folder.isEmpty() ? nullptr : benchmarker.get());
    }
    EXPECT_EQ(Benchmarker::active(), nullptr);
}

TEST(Benchmarker, DisabledRecordsAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark", "--benchmark="});
    benchmarker->createRecord("r", {}, OV2::computeRecordsStatistics, 4);
    benchmarker->addTimestamp("r", {{"v", 1}});
    EXPECT_FALSE(benchmarker->hasRecord("r"));
    EXPECT_EQ(benchmarker->writeResults(), 0);
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(Benchmarker, Statistics)
{
    const Benchmarker::Records samples = {
        sample({{"a", 1}, {"flag", true}, {"color", QColor(Qt::red)}}),
        sample({{"a", 2.0}, {"flag", false}, {"only", 10}}),
        sample({{"a", "3"}, {"flag", true}}),
        sample({{"a", 4u}, {"flag", true}, {"text", "not a number"}}),
    };
    const QVariantMap stats = OV2::computeRecordsStatistics(samples);

    const QVariantMap a = stats.value("a").toMap();
    EXPECT_DOUBLE_EQ(a.value("mean").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(a.value("stdev").toDouble(), std::sqrt(1.25)); // population, not sample
    EXPECT_DOUBLE_EQ(a.value("min").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(a.value("max").toDouble(), 4.0);

    const QVariantMap flag = stats.value("flag").toMap();
    EXPECT_DOUBLE_EQ(flag.value("mean").toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(flag.value("min").toDouble(), 0.0);

    // A key only some samples carry is computed over those.
    const QVariantMap only = stats.value("only").toMap();
    EXPECT_DOUBLE_EQ(only.value("mean").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(only.value("stdev").toDouble(), 0.0);

    EXPECT_FALSE(stats.contains("color"));
    EXPECT_DOUBLE_EQ(stats.value("text").toMap().value("max").toDouble(), 0.0);
    EXPECT_EQ(stats.size(), 4);
    EXPECT_TRUE(OV2::computeRecordsStatistics({}).isEmpty());
}

TEST(Benchmarker, ValueConversion)
{
    struct Case
    {
        QVariant value;
        QJsonValue json;
    };
    const std::vector<Case> cases = {
        {true, true},
        {42, 42.0},
        {qlonglong(1) << 40, double(qlonglong(1) << 40)},
        {1.5f, 1.5},
        {QString("text"), "text"},
        {QStringList{"a", "b"}, QJsonArray{"a", "b"}},
        {QVariantList{1, "x", QColor(Qt::blue)}, QJsonArray{1.0, "x", QJsonValue()}},
        {QVariantMap{{"k", false}}, QJsonObject{{"k", false}}},
        {QColor(Qt::red), QJsonValue()},
        {QVariant(), QJsonValue()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OV2::variantToJson(c.value), c.json) << c.value.typeName();
    }
}

TEST(Benchmarker, WritesOneJsonFilePerRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("nested/results");
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=" + folder});
    ASSERT_TRUE(benchmarker->enabled());

    benchmarker->createRecord("empty", {{"kind", "none"}}, OV2::computeRecordsStatistics, 4);
    benchmarker->createRecord("fps", {{"z", 1}, {"a", QStringList{"x"}}}, OV2::computeRecordsStatistics, 8);
    // The first creation wins.
    benchmarker->createRecord("fps", {{"other", 1}}, [](const Benchmarker::Records&) { return QVariantMap(); }, 1);
    benchmarker->addTimestamp("missing", {{"v", 1}});
    EXPECT_FALSE(benchmarker->hasRecord("missing"));

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    benchmarker->addTimestamp("fps", {{"cpu", 2.0}, {"ok", true}});
    benchmarker->addTimestamp("fps", {{"cpu", 4.0}, {"timestamp", "replaced"}});
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    EXPECT_EQ(benchmarker->writeResults(), 2);

    const QJsonObject empty = readJson(folder + "/empty.json");
    EXPECT_EQ(empty.value("records"), QJsonArray());
    EXPECT_EQ(empty.value("post_records_results"), QJsonObject());
    EXPECT_EQ(empty.value("metadata"), (QJsonObject{{"kind", "none"}}));

    const QJsonObject fps = readJson(folder + "/fps.json");
    EXPECT_EQ(fps.value("metadata"), (QJsonObject{{"z", 1.0}, {"a", QJsonArray{"x"}}}));
    const QJsonArray records = fps.value("records").toArray();
    ASSERT_EQ(records.size(), 2);
    const QString stamp = records.at(0).toObject().value("timestamp").toString();
    const QDateTime time = QDateTime::fromString(stamp, "yyyy-MM-ddThh:mm:ss.zzz");
    ASSERT_TRUE(time.isValid()) << stamp.toStdString();
    EXPECT_GE(time.toMSecsSinceEpoch(), before);
    EXPECT_LE(time.toMSecsSinceEpoch(), after);
    EXPECT_EQ(records.at(0).toObject().value("ok"), QJsonValue(true));
    EXPECT_EQ(records.at(1).toObject().value("timestamp"), QJsonValue("replaced"));
    const QJsonObject cpu = fps.value("post_records_results").toObject().value("cpu").toObject();
    EXPECT_DOUBLE_EQ(cpu.value("mean").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(cpu.value("stdev").toDouble(), 1.0);
    EXPECT_EQ(cpu.keys(), (QStringList{"max", "mean", "min", "stdev"}));

    // Keys come out sorted, whatever the order of insertion.
    QFile raw(folder + "/fps.json");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_LT(text.indexOf("\"metadata\""), text.indexOf("\"post_records_results\""));
    EXPECT_LT(text.indexOf("\"post_records_results\""), text.indexOf("\"records\""));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"empty.json", "fps.json"}));
}

TEST(Benchmarker, RelativeFolderAndUnsafeNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=rel"});
        benchmarker->createRecord("../escape", {}, OV2::computeRecordsStatistics, 1);
        EXPECT_EQ(benchmarker->writeResults(), 1);
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("rel/.._escape.json")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.json")));
}

TEST(Benchmarker, FolderThatCannotBeCreatedWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=" + dir.filePath("file/sub")});
    benchmarker->createRecord("r", {}, OV2::computeRecordsStatistics, 1);
    EXPECT_EQ(benchmarker->writeResults(), 0);
}

TEST(Benchmarker, WarnsOnceWhenTheReservedRoomIsExceeded)
{
    QTemporaryDir dir;
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=" + dir.path()});
    benchmarker->createRecord("r", {}, OV2::computeRecordsStatistics, 2);
    OV2::test::MessageCapture capture;
    benchmarker->addTimestamp("r", {{"v", 1}});
    benchmarker->addTimestamp("r", {{"v", 2}});
    EXPECT_EQ(capture.count("BENCHMARKER: vector reallocation occured!"), 0);
    benchmarker->addTimestamp("r", {{"v", 3}});
    EXPECT_EQ(capture.count("BENCHMARKER: vector reallocation occured!"), 1);
}

// A long run keeps the latest samples only, in the order they came, while
// the statistics of a record without a post-processing cover every sample.
TEST(Benchmarker, ALongRunKeepsTheLatestSamplesAndTheStatisticsOfAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=" + dir.path()});
    benchmarker->createRecord("frames", {}, {}, 16);
    benchmarker->createRecord("custom", {},
                              [](const Benchmarker::Records& kept) {
                                  return QVariantMap{{"kept", kept.size()},
                                                     {"first", kept.first().values.value("v").toDouble()}};
                              },
                              16);
    constexpr int extra = 1000;
    constexpr int total = Benchmarker::kKeptSamples + extra;
    for (int i = 0; i < total; ++i) {
        benchmarker->addTimestamp("frames", {{"v", double(i)}});
        benchmarker->addTimestamp("custom", {{"v", double(i)}});
    }
    ASSERT_EQ(benchmarker->writeResults(), 2);

    const QJsonObject frames = readJson(dir.filePath("frames.json"));
    EXPECT_EQ(frames.value("samples_taken").toDouble(), double(total));
    const QJsonArray records = frames.value("records").toArray();
    ASSERT_EQ(records.size(), Benchmarker::kKeptSamples);
    for (int i : {0, 1, Benchmarker::kKeptSamples / 2, Benchmarker::kKeptSamples - 1})
        EXPECT_EQ(records.at(i).toObject().value("v").toDouble(), double(extra + i)) << "kept sample " << i;
    const QJsonObject v = frames.value("post_records_results").toObject().value("v").toObject();
    EXPECT_DOUBLE_EQ(v.value("mean").toDouble(), (total - 1) / 2.0);
    EXPECT_DOUBLE_EQ(v.value("min").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(v.value("max").toDouble(), double(total - 1));
    // 0 .. n-1: the population deviation is sqrt((n^2 - 1) / 12).
    EXPECT_NEAR(v.value("stdev").toDouble(), std::sqrt((double(total) * total - 1) / 12.0), 1e-6);

    const QJsonObject custom = readJson(dir.filePath("custom.json")).value("post_records_results").toObject();
    EXPECT_EQ(custom.value("kept").toDouble(), double(Benchmarker::kKeptSamples));
    EXPECT_EQ(custom.value("first").toDouble(), double(extra)) << "the post-processing sees the oldest kept first";
}

using OV2::test::heapInUse;

// The ring of a long run fills for as long as its record needs to take
// kKeptSamples samples (close to an hour for a video's frame record): what
// it keeps of a sample is all that memory grows by in that time. A sample's
// value names are held once per record, and a sample of one value, as the
// frame and video records take them, costs nothing beyond its slot in the
// ring made at the start.
TEST(Benchmarker, AFillingRingGrowsByAFewDozenBytesASample)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=" + dir.path()});
    struct Case
    {
        const char* what;
        QStringList names;
        std::size_t bytesPerSampleAtMost;
    };
    const Case cases[] = {
        {"one value", {"render_video_interval_msec"}, 16},
        {"three values", {"cpu_time_msec", "gpu_time_msec", "render_interval_msec"}, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        benchmarker->createRecord(name, {}, {}, Benchmarker::kKeptSamples);
        // Names made afresh for every sample, as the producers make them.
        auto add = [&](int i) {
            QVariantMap values;
            for (const QString& key : c.names)
                values.insert(QString::fromLatin1(key.toLatin1()), double(i));
            benchmarker->addTimestamp(name, values);
        };
        add(0);
        const std::size_t before = heapInUse();
        for (int i = 1; i < Benchmarker::kKeptSamples; ++i)
            add(i);
        const std::size_t after = heapInUse();
        const std::size_t grown = after > before ? after - before : 0;
        EXPECT_LE(grown, c.bytesPerSampleAtMost * std::size_t(Benchmarker::kKeptSamples))
            << grown / Benchmarker::kKeptSamples << " bytes a sample";
    }
    // What the ring keeps reads back whole: every name and value, in order.
    ASSERT_EQ(benchmarker->writeResults(), 2);
    const QJsonArray three = readJson(dir.filePath("three values.json")).value("records").toArray();
    ASSERT_EQ(three.size(), Benchmarker::kKeptSamples);
    for (int i : {0, 1, Benchmarker::kKeptSamples - 1}) {
        const QJsonObject record = three.at(i).toObject();
        EXPECT_EQ(record.keys(), (QStringList{"cpu_time_msec", "gpu_time_msec", "render_interval_msec", "timestamp"}));
        EXPECT_EQ(record.value("gpu_time_msec").toDouble(), double(i));
    }
    const QJsonArray one = readJson(dir.filePath("one value.json")).value("records").toArray();
    ASSERT_EQ(one.size(), Benchmarker::kKeptSamples);
    EXPECT_EQ(one.at(7).toObject().value("render_video_interval_msec").toDouble(), 7.0);
}

// Samples of one record may carry different values; each keeps its own.
TEST(Benchmarker, SamplesOfOneRecordKeepTheirOwnValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto benchmarker = makeBenchmarker({"Orvane", "--benchmark=" + dir.path()});
    benchmarker->createRecord("mixed", {}, {}, 4);
    benchmarker->addTimestamp("mixed", {{"a", 1.0}});
    benchmarker->addTimestamp("mixed", {{"b", 2.0}, {"label", "two"}});
    benchmarker->addTimestamp("mixed", {});
    benchmarker->addTimestamp("mixed", {{"a", 3.0}, {"b", 4.0}});
    ASSERT_EQ(benchmarker->writeResults(), 1);
    const QJsonArray records = readJson(dir.filePath("mixed.json")).value("records").toArray();
    ASSERT_EQ(records.size(), 4);
    auto withoutStamp = [&](int i) {
        QJsonObject record = records.at(i).toObject();
        record.remove("timestamp");
        return record;
    };
    EXPECT_EQ(withoutStamp(0), (QJsonObject{{"a", 1.0}}));
    EXPECT_EQ(withoutStamp(1), (QJsonObject{{"b", 2.0}, {"label", "two"}}));
    EXPECT_EQ(withoutStamp(2), QJsonObject());
    EXPECT_EQ(withoutStamp(3), (QJsonObject{{"a", 3.0}, {"b", 4.0}}));
}

TEST(Benchmarker, NowIsSystemTimeIn100NanosecondUnits)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 10000;
    const qint64 ticks = Benchmarker::now();
    const qint64 after = (QDateTime::currentMSecsSinceEpoch() + 1) * 10000;
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);
}
