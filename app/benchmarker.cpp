/*
 * Collects timed samples from producer threads in named records and turns each record into a JSON
 * file. The command line decides at construction whether anything is collected; a record must be
 * created before samples are added, since samples for an unknown name are dropped. Each sample
 * takes two paths under one mutex: its numbers go into running statistics, and the sample itself
 * into a bounded ring. Writing works on a copy taken under that mutex, restores the ring's order,
 * computes the results and converts everything through the variant helpers at the end.
 */
#include "app/benchmarker.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace OV2 {

std::atomic<Benchmarker*> Benchmarker::s_active{nullptr};

Benchmarker::Benchmarker(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc && argv; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    m_folder = folderFromArguments(arguments);
    if (!m_folder.isEmpty()) {
        markAsInitialized();
        // Published last, once the folder and the initialised state are set, because other threads
        // may use the pointer as soon as active() returns it.
        s_active.store(this);
    }
}

Benchmarker::~Benchmarker()
{
    Benchmarker* self = this;
    // Clears the pointer only if it still names this object, so destroying a disabled instance
    // leaves an enabled one active.
    s_active.compare_exchange_strong(self, nullptr);
}

Benchmarker* Benchmarker::active()
{
    return s_active.load();
}

QString Benchmarker::folderFromArguments(const QStringList& arguments)
{
    // Anchored, so the whole argument must match: "--benchmark=out" gives "out", while
    // "--benchmark=" gives nothing because the folder needs at least one character.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("--benchmark=(.+)")));
    for (const QString& argument : arguments) {
        const QRegularExpressionMatch match = pattern.match(argument);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

qint64 Benchmarker::now()
{
    using Ticks = std::chrono::duration<qint64, std::ratio<1, 10000000>>;
    // One second is 10,000,000 ticks. This is the system clock, so a clock adjustment can make a
    // later sample carry an earlier stamp.
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Benchmarker::createRecord(const QString& name, const QVariantMap& metadata,
                               PostProcessing postProcessing, unsigned reserved)
{
    if (!enabled())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_records.contains(name))
        return;
    Entry& entry = m_records[name];
    entry.metadata = metadata;
    entry.postProcessing = std::move(postProcessing);
    // Clamped before the cast to int: a request for 20000 samples reserves 16384, the most the
    // ring ever holds.
    entry.samples.reserve(int(std::min<unsigned>(reserved, unsigned(kKeptSamples))));
}

bool Benchmarker::hasRecord(const QString& name) const
{
    if (!enabled())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.contains(name);
}

void Benchmarker::addTimestamp(const QString& name, const QVariantMap& values)
{
    if (!enabled())
        return;
    // Read before taking the lock, so time spent waiting for another producer does not shift the
    // stamp. Samples are kept in the order they get the lock, not sorted by stamp.
    const qint64 stamp = now();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(name);
    if (it == m_records.end())
        return;
    Entry& entry = *it;
    ++entry.taken;
    // Updated before the ring is touched, so a sample that is later overwritten still counts in
    // the statistics.
    for (auto v = values.cbegin(); v != values.cend(); ++v)
        if (v.value().canConvert(QMetaType::Double) || v.value().canConvert(QMetaType::Float))
            entry.statistics[v.key()].add(v.value().toDouble());
    QVector<Kept>& samples = entry.samples;
    if (samples.size() >= kKeptSamples) {
        // The ring is full: the new sample replaces the oldest, and the one after it becomes the
        // oldest. With 16384 samples and oldest at 16383, the next oldest is 16384 % 16384 = 0.
        samples[entry.oldest] = entry.keep(stamp, values);
        entry.oldest = (entry.oldest + 1) % samples.size();
        return;
    }
    // The reserved room is used up, so the append below reallocates while holding the lock, which
    // can disturb the timings being measured.
    if (samples.capacity() < samples.size() + 1)
        qWarning() << "BENCHMARKER: vector reallocation occured!";
    samples.append(entry.keep(stamp, values));
}

// Replaces value names by indices. In a first sample {a: 1, b: 2}, "a" gets index 0 and sits in
// the sample itself, and "b" gets index 1 and goes to the extra list. Changes the entry's name
// tables, so the caller must hold the mutex.
Benchmarker::Kept Benchmarker::Entry::keep(qint64 timestamp, const QVariantMap& values)
{
    Kept kept;
    kept.timestamp = timestamp;
    if (values.size() > 1)
        kept.more.reserve(values.size() - 1);
    for (auto v = values.cbegin(); v != values.cend(); ++v) {
        auto known = keyIndex.constFind(v.key());
        if (known == keyIndex.cend()) {
            // The index is the name's position in keys, so both tables must grow together. Names
            // are not removed or reordered, which keeps the indices in older samples valid.
            known = keyIndex.insert(v.key(), keys.size());
            keys.append(v.key());
        }
        if (kept.key < 0) {
            kept.key = known.value();
            kept.value = v.value();
        } else {
            kept.more.append(qMakePair(known.value(), v.value()));
        }
    }
    return kept;
}

Benchmarker::Record Benchmarker::Entry::record(const Kept& kept) const
{
    Record made{kept.timestamp, {}};
    if (kept.key >= 0)
        made.values.insert(keys.at(kept.key), kept.value);
    for (const QPair<int, QVariant>& v : kept.more)
        made.values.insert(keys.at(v.first), v.second);
    return made;
}

// Welford's update. For 2 then 4: the first gives mean 2 and squares 0; the second has before = 2,
// moves the mean to 3 and adds 2 * (4 - 3) = 2, so the deviation is sqrt(2 / 2) = 1. The mean must
// change between the two differences.
void Benchmarker::RunningStatistics::add(double value)
{
    if (count == 0) {
        lowest = value;
        highest = value;
    } else {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    ++count;
    const double before = value - mean;
    mean += before / double(count);
    squares += before * (value - mean);
}

QVariantMap Benchmarker::RunningStatistics::toMap() const
{
    QVariantMap result;
    if (count == 0)
        return result;
    result.insert(QStringLiteral("mean"), mean);
    // Divides by count, not count - 1. The clamp keeps a rounding error below zero from reaching
    // the square root.
    result.insert(QStringLiteral("stdev"), std::sqrt(std::max(0.0, squares) / double(count)));
    result.insert(QStringLiteral("min"), lowest);
    result.insert(QStringLiteral("max"), highest);
    return result;
}

Benchmarker::Records Benchmarker::Entry::chronological() const
{
    Records ordered;
    ordered.reserve(samples.size());
    // While the ring is filling, oldest is 0 and this is plain order. A full ring with oldest at 3
    // yields 3 to 16383, then 0, 1, 2.
    for (int i = 0; i < samples.size(); ++i)
        ordered.append(record(samples.at((oldest + i) % samples.size())));
    return ordered;
}

int Benchmarker::writeResults()
{
    if (!enabled())
        return 0;
    QDir dir(m_folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return 0;

    // Copy under the lock so that producers on other threads never wait for
    // the disk.
    QHash<QString, Entry> records;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Qt's containers share their data, so this copy is cheap; a producer that changes the
        // records while the copy lives pays for the separation.
        records = m_records;
    }

    int written = 0;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // A record name is a file name inside the folder, never a path.
        QString fileName = it.key();
        fileName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
            fileName.prepend(QLatin1Char('_'));
        const QString path = dir.absoluteFilePath(fileName + QStringLiteral(".json"));

        const Entry& entry = it.value();
        const Records samples = entry.chronological();
        QVariantMap results;
        if (entry.postProcessing) {
            // Runs without the mutex, so the function may call back into the benchmarker. It sees
            // just the kept samples, while the statistics in the other branch cover all samples
            // taken.
            results = entry.postProcessing(samples);
        } else {
            for (auto s = entry.statistics.cbegin(); s != entry.statistics.cend(); ++s)
                results.insert(s.key(), s.value().toMap());
        }
        QJsonObject json = recordToJson(entry.metadata, results, samples);
        json.insert(QStringLiteral("samples_taken"), double(entry.taken));
        const QJsonDocument document(json);

        // Written under a temporary name and renamed, so a crash never leaves half a file.
        QSaveFile file(path);
        // A file that cannot be opened costs its own record only; the loop goes on with the
        // others.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        file.write(document.toJson(QJsonDocument::Indented));
        // QSaveFile remembers a failed write and makes commit fail, so the count covers files that
        // reached their final name.
        if (file.commit())
            ++written;
    }
    return written;
}

QJsonObject Benchmarker::recordToJson(const QVariantMap& metadata, const QVariantMap& results,
                                      const Records& samples)
{
    QJsonArray records;
    for (const Record& sample : samples) {
        // 10,000 ticks make a millisecond and the rest is cut off: 12,345,678 ticks become 1234
        // ms. The text is in local time and carries no offset.
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(sample.timestamp / 10000);
        QJsonObject object;
        object.insert(QStringLiteral("timestamp"), time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")));
        for (auto v = sample.values.cbegin(); v != sample.values.cend(); ++v)
            object.insert(v.key(), variantToJson(v.value()));
        records.append(object);
    }
    QJsonObject document;
    document.insert(QStringLiteral("metadata"), variantMapToJson(metadata));
    document.insert(QStringLiteral("post_records_results"), variantMapToJson(results));
    document.insert(QStringLiteral("records"), records);
    return document;
}

// Takes two passes, the second needing the finished mean: 1 and 3 give mean 2 and deviation 1. The
// keys match those of RunningStatistics::toMap, and an empty list likewise gives an empty map.
QVariantMap computeStatistics(const QVector<double>& values)
{
    QVariantMap result;
    if (values.isEmpty())
        return result;
    double sum = 0.0;
    double lowest = values.first();
    double highest = values.first();
    for (double v : values) {
        sum += v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    const double mean = sum / values.size();
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    result.insert(QStringLiteral("mean"), mean);
    result.insert(QStringLiteral("stdev"), std::sqrt(squares / values.size()));
    result.insert(QStringLiteral("min"), lowest);
    result.insert(QStringLiteral("max"), highest);
    return result;
}

// Has the signature of a post-processing. A sample without a given key adds nothing to that key's
// count, so each key is averaged over its own carriers.
QVariantMap computeRecordsStatistics(const Benchmarker::Records& samples)
{
    QHash<QString, QVector<double>> perKey;
    for (const Benchmarker::Record& sample : samples) {
        for (auto it = sample.values.cbegin(); it != sample.values.cend(); ++it) {
            const QVariant& value = it.value();
            if (!value.canConvert(QMetaType::Double) && !value.canConvert(QMetaType::Float))
                continue;
            auto list = perKey.find(it.key());
            if (list == perKey.end()) {
                list = perKey.insert(it.key(), QVector<double>());
                list->reserve(samples.size());
            }
            list->append(value.toDouble());
        }
    }
    QVariantMap result;
    for (auto it = perKey.cbegin(); it != perKey.cend(); ++it)
        result.insert(it.key(), computeStatistics(it.value()));
    return result;
}

QJsonValue variantToJson(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Integers also become doubles, so those beyond 2^53 may lose their last digits.
        return value.toDouble();
    case QMetaType::QVariantMap:
        return variantMapToJson(value.toMap());
    case QMetaType::QVariantList:
        return variantListToJson(value.toList());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return stringListToJson(value.toStringList());
    default:
        // Types not listed above, and invalid variants, are written as null, so the key stays in
        // the document.
        return QJsonValue(QJsonValue::Null);
    }
}

// Calls variantToJson for each value, which calls back here for nested maps, so nesting of any
// depth is kept.
QJsonObject variantMapToJson(const QVariantMap& map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), variantToJson(it.value()));
    return object;
}

QJsonArray variantListToJson(const QVariantList& list)
{
    QJsonArray array;
    for (const QVariant& v : list)
        array.append(variantToJson(v));
    return array;
}

QJsonArray stringListToJson(const QStringList& list)
{
    QJsonArray array;
    for (const QString& s : list)
        array.append(s);
    return array;
}

} // namespace OV2
