#pragma once

// Benchmark mode: named timing records collected while the program runs and
// written as one JSON file per record when the main window goes away.
// Enabled by the command-line argument "--benchmark=DIR"; without it every
// recording call returns after one test.
//
// A record keeps its latest kKeptSamples samples, so that a run of hours
// (frames and video frames sampled many times a second) holds the same
// memory after its first minutes as at its end, and keeps them compactly
// (each value's name once per record), so that a ring still filling grows
// by a few dozen bytes a sample. The mean, deviation,
// minimum and maximum of each numeric value run over every sample the record
// was given, also those it no longer keeps; the file says how many that was
// ("samples_taken").

#include "src/core/base/singletoncontroller.h"

#include <QHash>
#include <QPair>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace OV2 {

class Benchmarker : public SingletonController<Benchmarker>
{
    Q_OBJECT
public:
    // One sample: system time in 100 ns units since 1970-01-01 UTC, and the
    // values measured at that time.
    struct Record
    {
        qint64 timestamp = 0;
        QVariantMap values;
    };
    using Records = QVector<Record>;
    // The results of a record from the samples it keeps, oldest first.
    using PostProcessing = std::function<QVariantMap(const Records&)>;

    // The samples a record keeps, the latest ones.
    static constexpr int kKeptSamples = 16384;

    Benchmarker(int argc, char** argv);
    ~Benchmarker() override;

    // The running benchmarker when one exists and benchmark mode is on, else
    // nullptr. Producers on any thread use it to skip all work when off.
    static Benchmarker* active();

    bool enabled() const { return isInitialized(); }
    QString folder() const { return m_folder; }

    // The first creation of a name wins. Without a post-processing, the
    // record's results are the running statistics of each numeric value
    // over every sample given (as computeRecordsStatistics computes them).
    // reserved: the room made at once (at most kKeptSamples).
    void createRecord(const QString& name, const QVariantMap& metadata,
                      PostProcessing postProcessing, unsigned reserved);
    bool hasRecord(const QString& name) const;
    void addTimestamp(const QString& name, const QVariantMap& values);
    // Writes every record to "<folder>/<name>.json"; returns how many files
    // were written (0 when disabled).
    int writeResults();

    // The folder named by the first argument matching "--benchmark=(.+)", or
    // an empty text when none matches.
    static QString folderFromArguments(const QStringList& arguments);
    // Now, in 100 ns units since 1970-01-01 UTC.
    static qint64 now();
    // The JSON document written for one record.
    static QJsonObject recordToJson(const QVariantMap& metadata, const QVariantMap& results,
                                    const Records& samples);

private:
    // Mean and deviation by Welford's running sums, minimum and maximum.
    struct RunningStatistics
    {
        qint64 count = 0;
        double mean = 0.0;
        double squares = 0.0; // the sum of squared distances to the mean
        double lowest = 0.0;
        double highest = 0.0;

        void add(double value);
        QVariantMap toMap() const;
    };

    // One kept sample. A record's value names are held once, in its entry;
    // a sample holds their indices. The first value sits in the sample
    // itself, so that the usual sample of one value (a frame's or a video
    // frame's time) takes no allocation of its own.
    struct Kept
    {
        qint64 timestamp = 0;
        int key = -1; // -1: no value
        QVariant value;
        QVector<QPair<int, QVariant>> more;
    };

    struct Entry
    {
        QVariantMap metadata;
        PostProcessing postProcessing;
        // The names of the values the record was given, each once.
        QStringList keys;
        QHash<QString, int> keyIndex;
        // Up to kKeptSamples; once full, a ring whose oldest sample is at
        // oldest.
        QVector<Kept> samples;
        int oldest = 0;
        qint64 taken = 0;
        QHash<QString, RunningStatistics> statistics;

        Kept keep(qint64 timestamp, const QVariantMap& values);
        Record record(const Kept& kept) const;
        // The kept samples, oldest first.
        Records chronological() const;
    };

    static std::atomic<Benchmarker*> s_active;

    QString m_folder;
    QHash<QString, Entry> m_records;
    mutable std::mutex m_mutex;
};

// Mean, population standard deviation, minimum and maximum of each numeric
// value over the samples that carry it: { key: {mean, stdev, min, max} }.
QVariantMap computeRecordsStatistics(const Benchmarker::Records& samples);
QVariantMap computeStatistics(const QVector<double>& values);

QJsonValue variantToJson(const QVariant& value);
QJsonObject variantMapToJson(const QVariantMap& map);
QJsonArray variantListToJson(const QVariantList& list);
QJsonArray stringListToJson(const QStringList& list);

} // namespace OV2
